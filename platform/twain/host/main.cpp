// twainhost: a TWAIN application for the suite's data sources. It opens a source through
// TWAIN_32, sets the pixel type, resolution and transfer mechanism, enables the source with or
// without its dialog, takes every image it offers into BMP files and says what happens.
#include <QApplication>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bitmap_file.h"
#include "platform/global_memory.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/text.h"
#include "platform/twain_manager.h"
#include "platform/paths.h"

namespace twainhost {
namespace {

constexpr const char* kUsage =
    "usage: twainhost --out DIR [options]\n"
    "  --source NAME        the source's product name (default: the first registered source)\n"
    "  --pixel-type T       bw, gray or rgb (default: the source's)\n"
    "  --resolution DPI     X and Y resolution (default: the source's)\n"
    "                       Without --show-ui the source's settings decide both; what it gave\n"
    "                       instead of what was asked is said with each image.\n"
    "  --transfer M         native, memory or file (default native)\n"
    "  --show-ui            enable the source with its dialog (default: without)\n"
    "Writes page-1.bmp, page-2.bmp ... into DIR. Exit status 0 when at least one image came.\n";

// What the command line asked for. An empty optional means that the capability is not sent at all,
// which differs from a value of 0, since TWPT_BW is 0.
struct Options {
  std::string source;
  std::optional<TW_UINT16> pixelType;
  std::optional<float> resolution;
  TW_UINT16 transfer = TWSX_NATIVE;
  bool showUi = false;
  std::filesystem::path out;
};

// Fills `options` from the arguments; when an option is repeated the last one wins. False for an
// unknown name, a missing or bad value, or no --out, and main then prints the usage and exits with
// 2.
bool Parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--show-ui") {
      options.showUi = true;
      continue;
    }
    // Options from here on take a value, so the flag without one has to be handled above this
    // test.
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (name == "--source") {
      options.source = value;
    } else if (name == "--out") {
      options.out = value;
    } else if (name == "--pixel-type") {
      if (value == "bw")
        options.pixelType = TWPT_BW;
      else if (value == "gray")
        options.pixelType = TWPT_GRAY;
      else if (value == "rgb")
        options.pixelType = TWPT_RGB;
      else
        return false;
    } else if (name == "--resolution") {
      try {
        // stof throws when the text does not start with a number or is out of range; text after
        // the number is ignored, so "300dpi" reads as 300.
        options.resolution = std::stof(value);
      } catch (const std::exception&) {
        return false;
      }
    } else if (name == "--transfer") {
      if (value == "native")
        options.transfer = TWSX_NATIVE;
      else if (value == "memory")
        options.transfer = TWSX_MEMORY;
      else if (value == "file")
        options.transfer = TWSX_FILE;
      else
        return false;
    } else {
      return false;
    }
  }
  return !options.out.empty();
}

// One conversation with the manager and one source. It keeps the two identities that go with the
// triplets: the application's as origin and the source's as destination. Open must succeed before
// Source, SetOne or Notice mean anything, because the manager finds the source by the identity
// filled in there.
class Session {
 public:
  explicit Session(PFN_DSM_Entry dsm) : dsm_(dsm) {
    application_.Version.MajorNum = 1;
    application_.ProtocolMajor = 1;
    application_.ProtocolMinor = 6;
    application_.SupportedGroups = DG_CONTROL | DG_IMAGE;
    std::strcpy(application_.ProductName, "twainhost");
  }

  // The null destination addresses the manager itself instead of a source.
  TW_UINT16 Manager(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return dsm_(&application_, nullptr, DG_CONTROL, dat, msg, data);
  }
  TW_UINT16 Source(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return dsm_(&application_, &source_, dg, dat, msg, data);
  }
  // The reason for the last failure. Call it straight after the failed triplet, since a further
  // call to the source may replace the code.
  TW_UINT16 Condition() {
    TW_STATUS status{};
    Source(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
  }

  bool Open(const std::string& product) {
    if (Manager(DAT_PARENT, MSG_OPENDSM, nullptr) != TWRC_SUCCESS) return false;
    // The identity starts zeroed and the last byte is left alone, so the name stays terminated: at
    // most 33 characters fit the 34-byte field.
    std::strncpy(source_.ProductName, product.c_str(), sizeof source_.ProductName - 1);
    return Manager(DAT_IDENTITY, MSG_OPENDS, &source_) == TWRC_SUCCESS;
  }

  // Sets one capability to a single value. The value travels in a global memory block passed by
  // handle, which stays the application's and is freed here whatever the source answers. Only
  // TWRC_SUCCESS counts as set; TWRC_CHECKSTATUS is reported as false too.
  bool SetOne(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 item) {
    HGLOBAL container = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    auto* one = static_cast<TW_ONEVALUE*>(GlobalLock(container));
    one->ItemType = type;
    one->Item = item;
    // The lock ends before the handle is passed on, as the source takes its own lock to read the
    // container.
    GlobalUnlock(container);
    TW_CAPABILITY capability{cap, TWON_ONEVALUE, container};
    const bool set = Source(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability) == TWRC_SUCCESS;
    GlobalFree(container);
    return set;
  }

  // The next notice of the source, MSG_NULL when none is queued.
  TW_UINT16 Notice() {
    // A null pEvent only polls the queue; no window event is being offered to the source.
    TW_EVENT event{nullptr, MSG_NULL};
    return Source(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT ? event.TWMessage : MSG_NULL;
  }

  const TW_IDENTITY& SourceIdentity() const { return source_; }

 private:
  PFN_DSM_Entry dsm_;
  TW_IDENTITY application_{};
  TW_IDENTITY source_{};
};

// Packs a FIX32 into the 32-bit item of a container by copying its bytes, not by converting the
// number. On a little-endian machine 300.5 is Whole 300 (0x012C) and Frac 0x8000, which gives the
// item 0x8000012C.
TW_UINT32 Fix32Item(float value) {
  const TW_FIX32 fixed = FloatToFix32(value);
  TW_UINT32 item = 0;
  std::memcpy(&item, &fixed, sizeof fixed);
  return item;
}

const char* PixelTypeName(TW_UINT16 type) {
  return type == TWPT_BW ? "bw" : type == TWPT_GRAY ? "gray" : type == TWPT_RGB ? "rgb" : "another";
}

// What the source gives instead of what was asked (an unattended scan follows its own settings).
void SayWhatDiffers(const Options& options, const TW_IMAGEINFO& info) {
  if (options.pixelType && info.PixelType != *options.pixelType)
    std::cout << "The source gives pixel type " << PixelTypeName(static_cast<TW_UINT16>(info.PixelType)) << ", not the "
              << PixelTypeName(*options.pixelType) << " asked for.\n";
  // Both sides are rounded to whole dpi, so 299.6 against an asked 300 is not reported as a
  // difference.
  const int x = static_cast<int>(Fix32ToFloat(info.XResolution) + 0.5f);
  const int y = static_cast<int>(Fix32ToFloat(info.YResolution) + 0.5f);
  const int asked = options.resolution ? static_cast<int>(*options.resolution + 0.5f) : 0;
  if (options.resolution && (x != asked || y != asked))
    std::cout << "The source gives " << x << " x " << y << " dpi, not the " << asked << " dpi asked for.\n";
}

// One image by the chosen transfer into `path`; false when the source refused it.
bool TakeImage(Session& session, TW_UINT16 transfer, const std::filesystem::path& path) {
  if (transfer == TWSX_NATIVE) {
    HGLOBAL dib = nullptr;
    if (session.Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib) != TWRC_XFERDONE) return false;
    // The handle now belongs to the application: the bytes are copied out while the block is
    // locked, and the block is then unlocked and freed, so a failed write cannot leak it.
    const std::string bytes(static_cast<const char*>(GlobalLock(dib)), GlobalSize(dib));
    GlobalUnlock(dib);
    GlobalFree(dib);
    return WriteFile(path, BmpFromDib(bytes));
  }
  // In a file transfer the source writes the BMP itself; the host only names the file and format
  // first, then starts the transfer.
  if (transfer == TWSX_FILE) {
    TW_SETUPFILEXFER setup{};
    std::strncpy(setup.FileName, path.c_str(), sizeof setup.FileName - 1);
    setup.Format = TWFF_BMP;
    return session.Source(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup) == TWRC_SUCCESS &&
           session.Source(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr) == TWRC_XFERDONE;
  }
  // Strips carry bare pixels, so size, resolution and palette have to be fetched separately before
  // the rows are taken.
  TW_IMAGEINFO info{};
  TW_PALETTE8 palette{};
  TW_SETUPMEMXFER setup{};
  if (session.Source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS ||
      session.Source(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette) != TWRC_SUCCESS ||
      session.Source(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS)
    return false;
  // One buffer of the source's preferred size is reused for each strip, hence the copy into `rows`
  // below.
  std::vector<char> buffer(setup.Preferred);
  std::string rows;
  TW_UINT32 bytesPerRow = 0;
  for (;;) {
    TW_IMAGEMEMXFER strip{};
    strip.Memory = TW_MEMORY{0, static_cast<TW_UINT32>(buffer.size()), buffer.data()};
    const TW_UINT16 result = session.Source(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
    if (result != TWRC_SUCCESS && result != TWRC_XFERDONE) return false;
    bytesPerRow = strip.BytesPerRow;
    // TWRC_XFERDONE comes with the last strip, which still holds pixels, so the bytes are appended
    // before the loop may end.
    rows.append(buffer.data(), strip.BytesWritten);
    if (result == TWRC_XFERDONE) break;
  }
  return WriteFile(path, BmpFromStrips(info, rows, bytesPerRow, palette));
}

// Every image of the source until MSG_ENDXFER answers 0; the number taken.
int TakeImages(Session& session, const Options& options) {
  int taken = 0;
  // The notice promises one image, so the loop starts with 1 before any count is known.
  for (TW_UINT16 pending = 1; pending != 0;) {
    TW_IMAGELAYOUT layout{};
    TW_IMAGEINFO info{};
    session.Source(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout);
    // Asked before the transfer, while the information still describes the image about to be
    // taken.
    if (session.Source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) == TWRC_SUCCESS) SayWhatDiffers(options, info);
    const auto path = options.out / ("page-" + std::to_string(taken + 1) + ".bmp");
    if (!TakeImage(session, options.transfer, path)) {
      // The condition is read before the reset below, which is itself a call to the source and
      // could replace the code.
      std::cout << "The source refused the transfer (condition " << session.Condition() << ").\n";
      // MSG_RESET throws away the images still pending, so the source can be disabled after a
      // refused transfer.
      TW_PENDINGXFERS reset{};
      session.Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &reset);
      break;
    }
    ++taken;
    std::cout << "Page " << layout.PageNumber << " of the document: " << info.ImageWidth << " x " << info.ImageLength
              << " pixels, " << info.BitsPerPixel << " bit(s) per pixel, "
              << static_cast<int>(Fix32ToFloat(info.XResolution) + 0.5f) << " dpi, written to " << path.string()
              << "\n";
    TW_PENDINGXFERS end{};
    session.Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &end);
    // TWAIN uses 0xFFFF for an unknown number of further images; that is not 0, so the loop goes
    // on as it should.
    pending = end.Count;
  }
  return taken;
}

// Runs the whole session: load the manager, open the source, set capabilities, enable, transfer,
// then close in reverse order. Returns the exit status, 0 only when at least one image was taken.
int Run(const Options& options) {
  std::error_code error;
  std::filesystem::create_directories(options.out, error);
  // Installed before the source is loaded, so its messages are printed and answered with OK
  // instead of waiting for a user.
  platform::SetMessageBoxHook([](const platform::MessageBoxRequest& request) {
    std::cout << "The source says: \"" << platform::WideToUtf8(request.text) << "\"\n";
    return IDOK;
  });
  // Exists only with --show-ui, and the event loop below uses its presence to tell the two modes
  // apart. QApplication keeps references to argc and argv, so they are locals that live as long as
  // it does.
  std::unique_ptr<QApplication> application;
  int argc = 1;
  char name[] = "twainhost";
  char* argv[] = {name, nullptr};
  if (options.showUi) application = std::make_unique<QApplication>(argc, argv);

  HMODULE manager = platform::LoadLibrary("TWAIN_32.DLL");
  const auto dsm = manager ? reinterpret_cast<PFN_DSM_Entry>(platform::GetProcAddress(manager, "DSM_Entry")) : nullptr;
  if (!dsm) {
    std::cout << "The data source manager TWAIN_32 could not be loaded.\n";
    return 1;
  }
  Session session(dsm);
  if (!session.Open(options.source)) {
    std::cout << "No data source \"" << options.source << "\" could be opened.\n";
    return 1;
  }
  std::cout << "Opened the data source \"" << session.SourceIdentity().ProductName << "\".\n";
  // Capabilities are negotiated between opening and enabling the source. A refusal is only
  // reported and the run goes on with the source's own value.
  if (options.pixelType && !session.SetOne(ICAP_PIXELTYPE, TWTY_UINT16, *options.pixelType))
    std::cout << "The source keeps its pixel type (condition " << session.Condition() << ").\n";
  // When X is refused Y is not tried, so the condition printed belongs to the call that failed.
  if (options.resolution && !(session.SetOne(ICAP_XRESOLUTION, TWTY_FIX32, Fix32Item(*options.resolution)) &&
                              session.SetOne(ICAP_YRESOLUTION, TWTY_FIX32, Fix32Item(*options.resolution))))
    std::cout << "The source keeps its resolution (condition " << session.Condition() << ").\n";
  if (!session.SetOne(ICAP_XFERMECH, TWTY_UINT16, options.transfer))
    std::cout << "The source does not offer that transfer mechanism (condition " << session.Condition()
              << "); it is asked for it all the same.\n";

  TW_USERINTERFACE ui{static_cast<TW_BOOL>(options.showUi ? 1 : 0), 0, nullptr};
  int taken = 0;
  if (session.Source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) {
    std::cout << "The source could not be enabled (condition " << session.Condition() << ").\n";
  } else {
    // The application's event loop: the source's notices come through MSG_PROCESSEVENT.
    for (bool closing = false; !closing;) {
      if (application) QApplication::processEvents();
      switch (session.Notice()) {
        case MSG_XFERREADY:
          // The counts add up, since a source with its dialog open may announce images more than
          // once.
          taken += TakeImages(session, options);
          break;
        case MSG_CLOSEDSREQ:
          closing = true;
          break;
        default:
          if (!application) closing = true;  // without a dialog nothing more will come
          // Reached when no notice is queued; the pause keeps the polling with a dialog from using
          // a whole processor while Qt events are still handled about every 10 ms.
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    session.Source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr);
  }
  session.Source(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr);
  session.Manager(DAT_PARENT, MSG_CLOSEDSM, nullptr);
  // The library goes last: the session's entry point lies inside it, and both closing calls above
  // still need it.
  platform::FreeLibrary(manager);
  std::cout << (taken == 1 ? "1 image was" : std::to_string(taken) + " images were") << " taken into "
            << options.out.string() << ".\n";
  return taken > 0 ? 0 : 1;
}

}  // namespace
}  // namespace twainhost

int main(int argc, char** argv) {
  // Checked before the arguments are parsed; a refusal ends the program with 1, whereas bad
  // arguments give 2.
  if (platform::ReportRefusedRoot("twainhost")) return 1;
  twainhost::Options options;
  if (!twainhost::Parse(argc, argv, options)) {
    std::cerr << twainhost::kUsage;
    return 2;
  }
  return twainhost::Run(options);
}
