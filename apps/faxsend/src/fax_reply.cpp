/*
 * Turns the send view's destinations and settings into a PJL fax block and writes it to the
 * service pipe as the dialog's reply. SendFaxReply runs the steps in order: rows are checked
 * against the address books, sorted into eight groups, built into a block, and sent once the pipe
 * is open. The check must come first, because it changes row IDs and the grouping depends on them.
 * The block is built in two passes over the same input, one to count and one to fill.
 */
#include "telesend/fax_reply.h"

#include <algorithm>
#include <string>

#include "platform/text.h"
#include "telesend/debug_log.h"
#include "telesend/service_pipe.h"

namespace telesend {

// The address column holds the fax number in the fax list and the mail address in the others; the
// other one goes into the other-address column. The initialisers are positional, so their order
// must match the kRow indices. RowToEntry is the inverse, and RecheckDestinations relies on the
// round trip giving an equal entry.
DestinationRow EntryToRow(const __TAG_AI__& entry, int list) {
  const bool fax = list == kFaxList;
  return {entry.ID,
          entry.CompanyKana,
          entry.NameKana,
          fax ? entry.EMail : entry.FAX,
          entry.Company,
          entry.Name,
          fax ? entry.FAX : entry.EMail};
}

__TAG_AI__ RowToEntry(const DestinationRow& row, int list) {
  const bool fax = list == kFaxList;
  __TAG_AI__ entry;
  entry.ID = row[kRowId];
  entry.Company = row[kRowCompany];
  entry.CompanyKana = row[kRowCompanyKana];
  entry.Name = row[kRowName];
  entry.NameKana = row[kRowNameKana];
  entry.FAX = fax ? row[kRowAddress] : row[kRowOtherAddress];
  entry.EMail = fax ? row[kRowOtherAddress] : row[kRowAddress];
  return entry;
}

bool CompareAddressItem(const __TAG_AI__& a, const __TAG_AI__& b) { return a == b; }

namespace {

// The personal book is searched first, so it wins when both hold the same ID. The pointer leads
// into the caller's list and is valid while that list is unchanged.
const __TAG_AI__* FindInBooks(const std::u16string& id, const CAIList& personal, const CAIList& shared) {
  for (const CAIList* book : {&personal, &shared})
    for (const __TAG_AI__& entry : *book)
      if (entry.ID == id) return &entry;
  return nullptr;
}

}  // namespace

// A row whose book entry is gone or differs keeps its text but gets the manual ID, so it is sent
// as the user saw it. Rows that are already manual are skipped, so a second run does not count
// them again.
int RecheckDestinations(std::array<std::vector<DestinationRow>, 4>& lists, const CAIList& personal,
                        const CAIList& shared, ManualCounters& counters) {
  int turned = 0;
  for (int list = kFaxList; list <= kBccList; ++list) {
    for (DestinationRow& row : lists[list]) {
      if (row[kRowId] == kManualEntryId) continue;
      const __TAG_AI__* entry = FindInBooks(row[kRowId], personal, shared);
      if (entry != nullptr && CompareAddressItem(*entry, RowToEntry(row, list))) continue;
      WriteFuncLog("CTelesendView::OnBnClickedBtnSend", "list %d: ID %s %s, sent as typed in\n", list,
                   platform::WideToUtf8(row[kRowId]).c_str(), entry ? "changed" : "not in the books");
      row[kRowId] = kManualEntryId;
      ++(list == kFaxList ? counters.fax : counters.mail);
      ++turned;
    }
  }
  return turned;
}

std::u16string CutText(std::u16string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::u16string(text);
  // A high surrogate in the last kept place would lose its partner. With limit 80 and one at index
  // 79, the result has 79 units.
  if (limit > 0 && text[limit - 1] >= 0xD800 && text[limit - 1] <= 0xDBFF) --limit;
  return std::u16string(text.substr(0, limit));
}

namespace {

template <std::size_t N>
void CopyField(char16_t (&field)[N], std::u16string_view text, std::size_t limit) {
  // N - 1 leaves room for the null, so even a limit larger than the field cannot write past its
  // end.
  const std::u16string cut = CutText(text, std::min(limit, N - 1));
  std::copy(cut.begin(), cut.end(), field);
  field[cut.size()] = 0;
}

}  // namespace

// Manual rows go to groups 0 to 3 and book rows to 4 to 7, in list order within each half. Rows
// without an ID are dropped, as are manual rows without an address.
DestinationGroups BuildDestinationGroups(const std::array<std::vector<DestinationRow>, 4>& lists) {
  DestinationGroups groups;
  for (int list = kFaxList; list <= kBccList; ++list) {
    for (const DestinationRow& row : lists[list]) {
      if (row[kRowId].empty()) continue;
      const bool manual = row[kRowId] == kManualEntryId;
      if (manual && row[kRowAddress].empty()) continue;
      FaxDestinationEntry entry{};
      CopyField(entry.szId, row[kRowId], 8);
      CopyField(entry.szNumber, row[kRowAddress], list == kFaxList ? 40 : 50);
      // Company and name are filled for manual rows; book entries carry their ID and address, and
      // the other fields stay zero.
      if (manual) {
        CopyField(entry.szCompany, row[kRowCompany], 50);
        CopyField(entry.szName, row[kRowName], 30);
      }
      groups[(manual ? 0 : 4) + list].push_back(entry);
    }
  }
  return groups;
}

INT GroupType(int group) { return group; }  // FAXDEST_FAXNUMBER ... FAXDEST_BOOK_MAIL_BCC

DWORD GroupFlags(const DestinationGroups& groups, int group) {
  // Rounds down to the first group of the half: group 6 gives 4. Manual and book mail groups thus
  // form separate chains, in which the first filled list gets FAXPARAM_FIRST and the last
  // FAXPARAM_LAST. With To and Bcc filled but Cc empty, To gets FIRST and 0x2, Bcc gets 0x2 and
  // LAST. The fax group stands alone and gets both. The result holds for filled groups, which are
  // the ones FaxBlockPass asks about.
  const int kind = group / 4 * 4;
  const bool to = !groups[kind + kToList].empty(), cc = !groups[kind + kCcList].empty(),
             bcc = !groups[kind + kBccList].empty();
  switch (group % 4) {
    case kToList:
      return (cc || bcc) ? FAXPARAM_FIRST | 0x2 : FAXPARAM_FIRST | FAXPARAM_LAST;
    case kCcList:
      return (to ? 0x2 : FAXPARAM_FIRST) | (bcc ? 0 : FAXPARAM_LAST);
    case kBccList:
      return ((to || cc) ? 0x2 : FAXPARAM_FIRST) | FAXPARAM_LAST;
    default:
      return FAXPARAM_FIRST | FAXPARAM_LAST;
  }
}

FaxBlockOptions BlockOptions(const SendSettings& settings, int coverPageId) {
  FaxBlockOptions options;
  // The sense is reversed: a stored 1 (on) becomes 0, and other values become 1.
  options.report = settings.report == 1 ? 0 : 1;
  static constexpr SHORT kFormatOfRadio[] = {1, 0, 2};
  // Radio positions 0, 1 and 2 become 1, 0 and 2; a value out of range becomes 0, the same as
  // position 1.
  options.fileFormat = settings.fileFormat >= 0 && settings.fileFormat <= 2 ? kFormatOfRadio[settings.fileFormat] : 0;
  options.coverPage = settings.coverPage == 1 ? TRUE : FALSE;
  options.coverPageNo = static_cast<SHORT>(coverPageId < 0 ? 0xFFFF : coverPageId);
  options.subject = CutText(settings.subject, 80);
  options.content = CutText(settings.content, 1024);
  return options;
}

FaxBlock::~FaxBlock() { FreePjlCmdFAXBuffer(&pool_); }

std::string_view FaxBlock::Bytes() const {
  // The view borrows the pool's memory and ends with the block.
  if (pool_.lpData == nullptr) return {};
  return {reinterpret_cast<const char*>(pool_.lpData), static_cast<std::size_t>(size_)};
}

namespace {

// One pass of the calls; the sum of their results, or -1 when one failed.
long long FaxBlockPass(FAXPOOL& pool, const FaxBlockOptions& options, const DestinationGroups& groups) {
  long long total = SetPjlCmdFAX(&pool, options.report, options.fileFormat, options.coverPage, options.coverPageNo,
                                 options.subject.c_str(), options.content.c_str());
  if (total < 0) return -1;
  for (int group = 0; group < 8; ++group) {
    if (groups[group].empty()) continue;
    INT index = 0;
    const INT result =
        SetPjlCmdFAXParam(&pool, GroupType(group), groups[group].data(), static_cast<INT>(groups[group].size()), &index,
                          GroupFlags(groups, group), options.coverPage);
    if (result < 0) return -1;
    total += result;
  }
  return total;
}

}  // namespace

std::unique_ptr<FaxBlock> BuildFaxBlock(const FaxBlockOptions& options, const DestinationGroups& groups) {
  auto block = std::make_unique<FaxBlock>();
  // The pool has no buffer yet, so this pass yields the size to allocate. The sum is a long long
  // so that it can be checked against the INT range before the cast.
  const long long counted = FaxBlockPass(block->pool_, options, groups);
  if (counted <= 0 || counted > 0x7FFFFFFF || !CreatePjlCmdFAXBuffer(&block->pool_, static_cast<INT>(counted))) {
    WriteFuncLog("CTelesendView::OnBnClickedBtnSend", "no pool for the block (counted %lld)\n", counted);
    return nullptr;
  }
  const long long filled = FaxBlockPass(block->pool_, options, groups);
  // Both passes must agree with each other and with the pool's own count; otherwise the block is
  // dropped, and its destructor frees the pool.
  if (filled != counted || block->pool_.used != counted) {
    WriteFuncLog("CTelesendView::OnBnClickedBtnSend", "the block took %lld bytes of %lld counted\n", filled, counted);
    return nullptr;
  }
  block->size_ = static_cast<INT>(counted);
  WriteFuncLog("CTelesendView::OnBnClickedBtnSend", "block of %d bytes\n", block->size_);
  return block;
}

// The order is fixed: the Ok reply, the size as decimal text (1500 bytes give 1500 and a line
// end), then the block in chunks, the last possibly shorter. The first failed write ends the
// reply, so part of it may already be out.
bool WriteFaxDialogReply(const PipeWrite& write, std::string_view block) {
  if (!write(kReplyOk)) {
    WriteFuncLog("CTelesendView::OnBnClickedBtnSend", "writing Ok failed\n");
    return false;
  }
  if (!write(std::to_string(block.size()) + "\r\n")) {
    WriteFuncLog("CTelesendView::OnBnClickedBtnSend", "writing the size failed\n");
    return false;
  }
  for (std::size_t offset = 0; offset < block.size(); offset += kReplyChunk) {
    const std::string_view chunk = block.substr(offset, kReplyChunk);
    DumpLog(chunk.data(), chunk.size());
    if (!write(chunk)) {
      WriteFuncLog("CTelesendView::OnBnClickedBtnSend", "writing %zu bytes at %zu failed\n", chunk.size(), offset);
      return false;
    }
  }
  return true;
}

SendOutcome SendFaxReply(SendSettings& settings, int coverPageId, const CAIList& personal, const CAIList& shared,
                         ManualCounters& counters, std::u16string_view serverName, unsigned pipeLocalId, int startedBy,
                         platform::Clock& clock) {
  RecheckDestinations(settings.lists, personal, shared, counters);
  if (std::all_of(settings.lists.begin(), settings.lists.end(), [](const auto& list) { return list.empty(); }))
    return SendOutcome::kNoDestination;
  const std::unique_ptr<FaxBlock> block =
      BuildFaxBlock(BlockOptions(settings, coverPageId), BuildDestinationGroups(settings.lists));
  if (!block) return SendOutcome::kNoBlock;
  // Opened once the block exists, so a block that cannot be built never touches the pipe.
  const auto pipe = OpenServicePipe(serverName, pipeLocalId, startedBy, clock);
  if (!pipe) return SendOutcome::kNotDelivered;
  const bool written = WriteFaxDialogReply([&](std::string_view bytes) { return pipe->Write(bytes); }, block->Bytes());
  return written ? SendOutcome::kReplied : SendOutcome::kNotDelivered;
}

}  // namespace telesend
