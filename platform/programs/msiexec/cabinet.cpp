/*
 * Reads a cabinet held in memory and returns the wanted files, also in memory. It goes over the
 * files three times: once to add up the recorded sizes, once to decompress, and once to collect
 * the bytes and compare their length with the record. The first two passes share one selection
 * function and its running total. A refusal at any stage returns a reason and no files.
 */
#include "cabinet.h"

#include <gio/gio.h>
#include <libgcab.h>

#include <memory>

namespace msiexec {
namespace {

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using Owned = std::unique_ptr<T, Unref>;

// Takes ownership of `error` and frees it, so the caller must not use it afterwards; null gives
// the fallback text.
std::string Message(GError* error, const char* fallback) {
  std::string text = error && error->message ? error->message : fallback;
  if (error) g_error_free(error);
  return text;
}

struct Selection {
  const std::set<std::string>* wanted;
  std::size_t total = 0;
  bool tooLarge = false;
};

// Called directly to measure the selection and by libgcab as its filter during extraction, so both
// apply the same names and the same bound.
gboolean Choose(GCabFile* file, gpointer data) {
  auto* selection = static_cast<Selection*>(data);
  const std::string name = gcab_file_get_name(file);
  if (!selection->wanted->empty() && !selection->wanted->contains(name)) return FALSE;
  selection->total += gcab_file_get_size(file);
  if (selection->total > kMaxExtractedBytes) {
    selection->tooLarge = true;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

CabinetFiles ExtractCabinet(std::string_view cabinet, const std::set<std::string>& wanted) {
  CabinetFiles result;
  if (cabinet.size() > kMaxCabinetBytes) {
    result.error = "cabinet too large";
    return result;
  }
  // The stream reads the caller's bytes in place without copying them, so `cabinet` has to stay
  // valid until extraction is over.
  Owned<GInputStream> input(g_memory_input_stream_new_from_data(cabinet.data(), gssize(cabinet.size()), nullptr));
  Owned<GCabCabinet> cab(gcab_cabinet_new());
  GError* error = nullptr;
  if (!gcab_cabinet_load(cab.get(), input.get(), nullptr, &error)) {
    result.error = Message(error, "not a cabinet");
    return result;
  }
  // The sizes the cabinet records bound what is taken out before anything is decompressed.
  Selection selection{&wanted};
  GPtrArray* folders = gcab_cabinet_get_folders(cab.get());
  for (guint i = 0; folders && i < folders->len; ++i) {
    GSList* files = gcab_folder_get_files(GCAB_FOLDER(g_ptr_array_index(folders, i)));
    for (GSList* file = files; file; file = file->next) Choose(GCAB_FILE(file->data), &selection);
    // Frees the list only; the files on it still belong to the cabinet.
    g_slist_free(files);
  }
  if (selection.tooLarge) {
    result.error = "cabinet files too large";
    return result;
  }
  // Extraction counts the same files again from zero. Without this reset, a selection of 300 MiB
  // would reach 600 MiB and pass the 512 MiB bound.
  selection.total = 0;
  // Without a folder to write to, libgcab keeps each chosen file's bytes on the file.
  if (!gcab_cabinet_extract(cab.get(), nullptr, Choose, nullptr, &selection, nullptr, &error)) {
    result.error = Message(error, "cabinet does not decompress");
    return result;
  }
  for (guint i = 0; folders && i < folders->len; ++i) {
    GSList* files = gcab_folder_get_files(GCAB_FOLDER(g_ptr_array_index(folders, i)));
    for (GSList* entry = files; entry; entry = entry->next) {
      GCabFile* file = GCAB_FILE(entry->data);
      const std::string name = gcab_file_get_name(file);
      if (!wanted.empty() && !wanted.contains(name)) continue;
      GBytes* bytes = gcab_file_get_bytes(file);
      gsize size = 0;
      const auto* data = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
      // Catches a file that was given no bytes as well as one whose length differs from its
      // record.
      if (!bytes || size != gcab_file_get_size(file)) {
        result.error = "cabinet file " + name + " is damaged";
        // Drops the files collected so far, so an error never comes with a partial result.
        result.files.clear();
        break;
      }
      result.files[name] = std::string(data ? data : "", size);
    }
    g_slist_free(files);
    if (!result.error.empty()) break;
  }
  return result;
}

}  // namespace msiexec
