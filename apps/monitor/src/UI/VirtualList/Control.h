#pragma once

// The owner-data list framework: a Source hands out the current row keys and guards its model
// with a recursive lock; each column turns a key into its cell and orders two keys; Control keeps
// the keys in display order, sorts them stably by the chosen column, and keeps the selection on
// the same key when the keys change (row 0 when that key is gone). Cells are asked for under the
// source's lock when they are painted. Everything runs on the GUI thread.
#include <algorithm>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "UI/Handler.h"
#include "UI/VirtualList/ListCtrl.h"

namespace Watchpost {

// Holds a source's (or any Lock/Unlock object's) lock for a scope.
template <class Lockable>
class ScopedLock {
 public:
  explicit ScopedLock(Lockable& lockable) : lockable_(lockable) { lockable_.Lock(); }
  ~ScopedLock() { lockable_.Unlock(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  Lockable& lockable_;
};

}  // namespace Watchpost

namespace Watchpost::UI::VirtualList {

template <class KeyType, class ContainerType = std::vector<KeyType>>
class Source {
 public:
  using Key = KeyType;
  using Container = ContainerType;

  // Every current key, in the model's own order.
  virtual std::unique_ptr<Container> GetKeys() = 0;
  virtual bool Contains(const Key& key) = 0;
  // The model's lock, recursive.
  virtual void Lock() = 0;
  virtual void Unlock() = 0;

 protected:
  ~Source() = default;
};

// What a cell asks for and gets.
struct Item {
  bool wantText = true;
  bool wantImage = true;
  std::u16string text;
  int image = -1;
};

template <class Key>
class BaseColumn {
 public:
  BaseColumn() = default;
  virtual ~BaseColumn() = default;
  BaseColumn(const BaseColumn&) = delete;
  BaseColumn& operator=(const BaseColumn&) = delete;

  int GetIndex() const { return index_; }
  bool IsAscending() const { return ascending_; }
  void SetAscending(bool ascending) { ascending_ = ascending; }

  virtual void GetDispInfo(const Key& key, Item& item) const = 0;
  // The column's order with its direction applied.
  bool Less(const Key& a, const Key& b) const { return ascending_ ? Order(a, b) : Order(b, a); }
  virtual void InsertTo(ListCtrl& list, int index) = 0;
  virtual bool IsBold(const Key&) const { return false; }

 protected:
  // True when a comes before b in ascending order.
  virtual bool Order(const Key& a, const Key& b) const = 0;

  int index_ = 0;

 private:
  bool ascending_ = true;
};

struct TextColumn {};
struct ImageColumn {};

template <class Model, class Key, class Kind>
class Column;

// A column of texts, ordered by UTF-16 code units unless the column says otherwise.
template <class Model, class Key>
class Column<Model, Key, TextColumn> : public BaseColumn<Key> {
 public:
  // `fixedTexts`: the texts the column can show, each shown whole (the column widens for them).
  Column(std::u16string header, Model& model, int width, std::vector<std::u16string> fixedTexts = {})
      : header_(std::move(header)), model_(model), width_(width), fixedTexts_(std::move(fixedTexts)) {}

  virtual std::u16string GetValue(const Key& key) const = 0;

  void GetDispInfo(const Key& key, Item& item) const override {
    if (item.wantText) item.text = GetValue(key);
  }
  void InsertTo(ListCtrl& list, int index) override {
    list.InsertTextColumn(index, header_, width_, fixedTexts_);
    this->index_ = index;
  }

 protected:
  bool Order(const Key& a, const Key& b) const override { return GetValue(a) < GetValue(b); }
  Model& GetModel() const { return model_; }

 private:
  std::u16string header_;
  Model& model_;
  int width_;
  std::vector<std::u16string> fixedTexts_;
};

// A column of small images; its header shows image 0.
template <class Model, class Key>
class Column<Model, Key, ImageColumn> : public BaseColumn<Key> {
 public:
  Column(Model& model, int width) : model_(model), width_(width) {}

  virtual int GetValue(const Key& key) const = 0;

  void GetDispInfo(const Key& key, Item& item) const override {
    if (item.wantImage) item.image = GetValue(key);
  }
  void InsertTo(ListCtrl& list, int index) override {
    list.InsertImageColumn(index, 0, width_);
    this->index_ = index;
  }

 protected:
  Model& GetModel() const { return model_; }

 private:
  Model& model_;
  int width_;
};

template <class SourceType>
class Control : public ListCtrl {
 public:
  using Source = SourceType;
  using Key = typename Source::Key;
  using Keys = typename Source::Container;
  using ColumnPtr = std::shared_ptr<BaseColumn<Key>>;

  using ListCtrl::ListCtrl;

  // The source outlives the control; set before the first Update.
  void SetSource(Source* source) { source_ = source; }
  Source* GetSource() const { return source_; }

  void AddColumn(ColumnPtr column) {
    column->InsertTo(*this, static_cast<int>(columns_.size()));
    columns_.push_back(std::move(column));
  }
  const std::vector<ColumnPtr>& GetColumns() const { return columns_; }
  std::size_t GetSortColumn() const { return sortColumn_; }
  // The column the next rebuild sorts by.
  void SetSortColumn(std::size_t column) { sortColumn_ = column; }

  // Brings the list up to date with the model: rebuilt when the keys changed, else repainted.
  void Update() {
    const ScopedLock<Source> lock(*source_);
    const std::unique_ptr<Keys> fresh = source_->GetKeys();
    if (!keys_ || HasChanged(*keys_, *fresh))
      Rebuild();
    else
      RedrawItems(0, static_cast<int>(keys_->size()) - 1);
  }

  // Re-reads, sorts and shows the keys, keeping the selection. The caller holds the source's lock.
  void Rebuild() {
    std::optional<Key> selected;
    if (GetSelectedRow() >= 0) selected = GetSelectedKey();
    std::shared_ptr<Keys> keys(source_->GetKeys());
    if (sortColumn_ < columns_.size()) {
      const BaseColumn<Key>& column = *columns_[sortColumn_];
      std::stable_sort(keys->begin(), keys->end(), [&](const Key& a, const Key& b) { return column.Less(a, b); });
    }
    std::swap(keys_, keys);
    try {
      SetItemCount(static_cast<int>(keys_->size()));
      if (selected) AdjustSelectedItem(*selected, *keys_);
    } catch (...) {
      std::swap(keys_, keys);
      SetItemCount(keys_ ? static_cast<int>(keys_->size()) : 0);
      throw;
    }
  }

  // Selects the row of `key` in `keys`, or row 0 when it is not there; nothing for no keys.
  void AdjustSelectedItem(const Key& key, const Keys& keys) {
    if (keys.empty()) return;
    const auto found = std::find(keys.begin(), keys.end(), key);
    SelectRow(found == keys.end() ? 0 : static_cast<int>(found - keys.begin()));
  }

  // The key of the first selected row; check GetSelectedRow() >= 0 first.
  Key GetSelectedKey() const { return (*keys_)[static_cast<std::size_t>(GetSelectedRow())]; }
  // The keys in display order; null before the first rebuild.
  const Keys* GetKeys() const { return keys_.get(); }

 protected:
  // Whether `fresh` (the source's order) asks for a rebuild of `current` (display order).
  virtual bool HasChanged(const Keys& current, const Keys& fresh) const = 0;

  void OnColumnClick(int column) override {
    GuardHandler(this, [&] {
      if (column < 0 || static_cast<std::size_t>(column) >= columns_.size()) return;
      const std::size_t previous = sortColumn_;
      BaseColumn<Key>& clicked = *columns_[static_cast<std::size_t>(column)];
      sortColumn_ = static_cast<std::size_t>(column);
      clicked.SetAscending(!clicked.IsAscending());
      try {
        const ScopedLock<Source> lock(*source_);
        Rebuild();
      } catch (...) {
        clicked.SetAscending(!clicked.IsAscending());
        sortColumn_ = previous;
        throw;
      }
    });
  }

  std::u16string CellText(int row, int column) const override { return Cell(row, column, true).text; }
  int CellImage(int row, int column) const override { return Cell(row, column, false).image; }
  bool CellBold(int row, int column) const override {
    return WithKey(row, column, false, [&](const Key& key, const BaseColumn<Key>& c) { return c.IsBold(key); });
  }

 private:
  Item Cell(int row, int column, bool text) const {
    Item item;
    item.wantText = text;
    item.wantImage = !text;
    WithKey(row, column, false, [&](const Key& key, const BaseColumn<Key>& c) {
      c.GetDispInfo(key, item);
      return true;
    });
    return item;
  }

  // `read` of the row's key under the source's lock; `otherwise` when the key is gone. A cell is
  // painted outside any handler, so a failing model read leaves the cell empty.
  template <class Read>
  bool WithKey(int row, int column, bool otherwise, Read read) const {
    if (!keys_ || source_ == nullptr || row < 0 || static_cast<std::size_t>(row) >= keys_->size() || column < 0 ||
        static_cast<std::size_t>(column) >= columns_.size())
      return otherwise;
    try {
      const ScopedLock<Source> lock(*source_);
      const Key& key = (*keys_)[static_cast<std::size_t>(row)];
      if (!source_->Contains(key)) return otherwise;
      return read(key, *columns_[static_cast<std::size_t>(column)]);
    } catch (...) {
      return otherwise;
    }
  }

  Source* source_ = nullptr;
  std::vector<ColumnPtr> columns_;
  std::size_t sortColumn_ = 0;
  std::shared_ptr<Keys> keys_;
};

}  // namespace Watchpost::UI::VirtualList
