/*
 * Checks that a type holding its record through a cloner behaves as an independent value. The
 * record is incomplete where the class is defined, so the methods that touch it follow its
 * definition. A count of live records reveals one that is leaked or destroyed twice.
 */
#include "bramble/cloner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A value type as the device monitor writes them: the record is only declared in the class.
class Entry {
 public:
  Entry();
  explicit Entry(std::nullptr_t) {}
  const std::string& Name() const;
  void SetName(std::string name);
  bool HasRecord() const { return static_cast<bool>(impl_); }

  struct Impl;

 private:
  bramble::cloner<Impl> impl_;
};

// Shared by the tests, so each must bring it back to 0 before the next starts.
int g_liveRecords = 0;

struct Entry::Impl {
  Impl() { ++g_liveRecords; }
  Impl(const Impl& other) : name(other.name) { ++g_liveRecords; }
  ~Impl() { --g_liveRecords; }
  std::string name = "first";
};

Entry::Entry() : impl_(new Impl) {}
const std::string& Entry::Name() const { return impl_->name; }
void Entry::SetName(std::string name) { impl_->name = std::move(name); }

TEST(Cloner, CopiesAreIndependentValues) {
  {
    Entry a;
    Entry b = a;
    b.SetName("second");
    EXPECT_EQ(a.Name(), "first");
    EXPECT_EQ(b.Name(), "second");

    a = b;
    b.SetName("third");
    EXPECT_EQ(a.Name(), "second");
    // One record each for a and b: the one that a held before the assignment is gone.
    EXPECT_EQ(g_liveRecords, 2);
  }
  EXPECT_EQ(g_liveRecords, 0);
}

TEST(Cloner, SelfAssignmentKeepsTheData) {
  Entry a;
  a.SetName("kept");
  Entry& alias = a;
  a = alias;
  EXPECT_EQ(a.Name(), "kept");
  EXPECT_EQ(g_liveRecords, 1);
}

TEST(Cloner, NullRecordCopiesAndAssignsAsNull) {
  {
    Entry empty(nullptr);
    Entry copy = empty;
    EXPECT_FALSE(copy.HasRecord());
    Entry full;
    full = empty;  // destroys the old record, takes none
    EXPECT_FALSE(full.HasRecord());
    EXPECT_EQ(g_liveRecords, 0);
    empty = Entry();
    EXPECT_TRUE(empty.HasRecord());
  }
  EXPECT_EQ(g_liveRecords, 0);
}

}  // namespace
