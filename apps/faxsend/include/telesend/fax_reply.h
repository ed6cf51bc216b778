#pragma once

// Send: what the view hands the fax driver. The chosen destinations are checked against the
// device's address books (a row whose book entry changed or vanished is sent as typed in by hand),
// sorted into eight groups (typed in / from the book, times FAX, TO, CC, BCC), built by the PJL
// job library into the fax parameter block in two passes (one counting, one filling), and written
// on the driver's service pipe as the FaxDialogReply: "Ok\r\n", the block's size as "%d\r\n", then
// the block in writes of at most 4096 bytes.
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "tavpjlkit/tavpjlkit.h"
#include "telesend/address_data_file.h"
#include "telesend/address_entry.h"

namespace telesend {

// The columns of a destination row (DestinationRow) by what they hold.
enum DestinationColumn {
  kRowId = 0,
  kRowCompanyKana = 1,
  kRowNameKana = 2,
  kRowOtherAddress = 3,  // E-Mail in the FAX list, FAX in the others
  kRowCompany = 4,
  kRowName = 5,
  kRowAddress = 6,  // the list's own address: FAX in the FAX list, E-Mail in the others
};

// A destination as row of list `list` (kFaxList ... kBccList), and back.
DestinationRow EntryToRow(const __TAG_AI__& entry, int list);
__TAG_AI__ RowToEntry(const DestinationRow& row, int list);

// True when all seven fields are equal.
bool CompareAddressItem(const __TAG_AI__& a, const __TAG_AI__& b);

// Turns every row that is not typed in by hand and whose ID finds no book entry (the personal
// book first, the first match only) or one with another field changed into a row typed in by
// hand, counting it in `counters` (fax for the FAX list, mail for the others). Answers how many
// rows it turned.
int RecheckDestinations(std::array<std::vector<DestinationRow>, 4>& lists, const CAIList& personal,
                        const CAIList& shared, ManualCounters& counters);

// The first `limit` UTF-16 units of `text`, one fewer where the cut would split a surrogate pair.
std::u16string CutText(std::u16string_view text, std::size_t limit);

// The eight groups, index kind * 4 + list: kind 0 typed in by hand, 1 from the address book.
using DestinationGroups = std::array<std::vector<FaxDestinationEntry>, 8>;

// Rows without ID are left out, as are rows typed in by hand without the list's address; texts
// are cut (ID 8, address 40 for FAX and 50 for mail, company 50, name 30); book rows go without
// company and name.
DestinationGroups BuildDestinationGroups(const std::array<std::vector<DestinationRow>, 4>& lists);

// The destination type and line flags of group `group` (0 to 7) given the others.
INT GroupType(int group);
DWORD GroupFlags(const DestinationGroups& groups, int group);

// The other settings tab's choices as the block carries them.
struct FaxBlockOptions {
  SHORT report = 1;      // 0 on, 1 off
  SHORT fileFormat = 0;  // 0 TIFF, 1 TIFF-S, 2 PDF
  BOOL coverPage = FALSE;
  SHORT coverPageNo = -1;  // the cover page's id; 0xFFFF none
  std::u16string subject;  // at most 80 characters
  std::u16string content;  // at most 1024
};
// From the saved choices (report 0 off / 1 on, format radio 0 TIFF-S / 1 TIFF / 2 PDF) and the
// selected cover page's id (-1: none selected).
FaxBlockOptions BlockOptions(const SendSettings& settings, int coverPageId);

// The block, held in the library's pool and freed by the library when it goes.
class FaxBlock {
 public:
  FaxBlock() = default;
  ~FaxBlock();
  FaxBlock(const FaxBlock&) = delete;
  FaxBlock& operator=(const FaxBlock&) = delete;
  std::string_view Bytes() const;

 private:
  friend std::unique_ptr<FaxBlock> BuildFaxBlock(const FaxBlockOptions&, const DestinationGroups&);
  FAXPOOL pool_{};
  INT size_ = 0;
};

// Both passes; nullptr (logged) when a call fails, the pool cannot be made or the second pass
// does not fill exactly what the first counted: no part of a block is ever sent.
std::unique_ptr<FaxBlock> BuildFaxBlock(const FaxBlockOptions& options, const DestinationGroups& groups);

inline constexpr std::size_t kReplyChunk = 4096;
inline constexpr char kReplyOk[] = "Ok\r\n";
inline constexpr char kReplyCancel[] = "Cancel";

// One write on the pipe; false when it failed.
using PipeWrite = std::function<bool(std::string_view)>;

// Writes the FaxDialogReply for `block`, each item a write of its own, every chunk logged as a
// dump; stops at the first failed write. True when every byte went.
bool WriteFaxDialogReply(const PipeWrite& write, std::string_view block);

// What Send came to.
enum class SendOutcome {
  kNoDestination,  // all four lists empty: nothing happened
  kNoBlock,        // the library could not build the block: nothing written (the view cancels)
  kNotDelivered,   // the pipe did not open or a write failed
  kReplied,
};

// The whole of Send after the controls' values are stored: re-check (rows and counters change in
// `settings`), groups, block, reply on the service pipe of `serverName` / `pipeLocalId` / `startedBy`.
SendOutcome SendFaxReply(SendSettings& settings, int coverPageId, const CAIList& personal, const CAIList& shared,
                         ManualCounters& counters, std::u16string_view serverName, unsigned pipeLocalId, int startedBy,
                         platform::Clock& clock = platform::SystemClock());

}  // namespace telesend
