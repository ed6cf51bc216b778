/*
 * Draws numbered demo pages as 1-bit pictures, sets up a printer on a RAW TCP port and passes job
 * bytes on to the spooler. A page is painted on a canvas held in memory, then copied into one
 * buffer behind three records at fixed offsets. The printer is added in three steps, driver, port
 * and printer, because the last one refers to the other two by name. The write callback returns
 * nothing, so a failure stays in the caller's SpoolTarget and silences the calls that follow.
 */
#include "demo_document.h"

#include <cstring>
#include <random>

#include "platform/spooler.h"

namespace pjldemo {
namespace {

constexpr int kWidth = 2480, kHeight = 3508;  // A4 at 300 dpi

// 5 x 7 letters of the title.
const char* Glyph(char c) {
  // Each string is 35 cells, five to a row from the top: index 7 is row 1, column 2.
  switch (c) {
    case 'D':
      return "11110100011000110001100011000111110";
    case 'E':
      return "11111100001000011110100001000011111";
    case 'M':
      return "10001110111010110001100011000110001";
    case 'O':
      return "01110100011000110001100011000101110";
    case 'P':
      return "11110100011000111110100001000010000";
    case 'A':
      return "01110100011000111111100011000110001";
    case 'G':
      return "01110100011000010111100011000101111";
    case '1':
      return "00100011000010000100001000010001110";
    case '2':
      return "01110100010000100010001000100011111";
    default:
      return "00000000000000000000000000000000000";
  }
}

struct Canvas {
  // Rows are rounded up to whole 16-bit words: 2480 pixels make 155 words, or 310 bytes.
  std::size_t stride = ((kWidth + 15) / 16) * 2;
  // A set bit is white, as in the bitmap's palette below, so the page starts blank and drawing
  // clears bits.
  std::vector<BYTE> rows = std::vector<BYTE>(stride * kHeight, 0xFF);
  // The leftmost pixel is the highest bit: x = 10 clears 0x20 in byte 1 of its row. Points off the
  // page are dropped, which lets Box clip without checks of its own.
  void Black(int x, int y) {
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight)
      rows[y * stride + x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
  }
  void Box(int x, int y, int w, int h) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) Black(x + i, y + j);
  }
};

}  // namespace

std::vector<BYTE> RenderedPage(int number, const std::u16string& user, const std::u16string& password) {
  Canvas canvas;
  const std::string title = "DEMO PAGE " + std::to_string(number);
  // A letter is 5 x 7 cells, 150 x 210 pixels; the step of six cells leaves one empty column
  // between letters.
  const int cell = 30;
  for (std::size_t i = 0; i < title.size(); ++i)
    for (int g = 0; g < 35; ++g)
      if (Glyph(title[i])[g] == '1')
        canvas.Box(200 + static_cast<int>(i) * 6 * cell + (g % 5) * cell, 200 + (g / 5) * cell, cell, cell);
  // Seeded with the page number, so a page comes out the same on every run.
  std::mt19937 random(static_cast<unsigned>(number));
  for (int top = 600; top < kHeight - 300; top += 60)
    for (int x = 200; x < kWidth - 300;) {
      // Words are 30 to 189 pixels wide. The last one in a line starts before 2180, so it ends
      // inside the 2480 pixels.
      const int word = 30 + static_cast<int>(random() % 160);
      canvas.Box(x, top, word, 28);
      x += word + 24;
    }

  PAGEINFO info{};
  info.DevId = 208;
  PAGEHEADER header{};
  // 62 bytes precede the pixels: file header 14, info header 40 and two palette entries of 4.
  header.Length = static_cast<INT>(62 + canvas.rows.size());
  header.Resolution = 300;
  header.Width = kWidth;
  header.Height = kHeight;
  header.CopyNum = 1;
  header.IsSupportedPrinter = 1;
  std::copy(user.begin(), user.end(), header.FaxUserName);
  std::copy(password.begin(), password.end(), header.UserPassword);
  PAGEBITMAPFILEHEADER bitmap{
      0x4D42, static_cast<DWORD>(62 + canvas.rows.size()), 0,    0,    62, 40, kWidth,         kHeight, 1, 1,
      0,      static_cast<DWORD>(canvas.rows.size()),      7874, 7874, 0,  0,  {0, 0x00FFFFFF}};
  // The buffer starts zeroed, so the gaps between the records stay zero.
  std::vector<BYTE> buffer(PAGE_RECORDS_SIZE + canvas.rows.size());
  std::memcpy(buffer.data(), &info, sizeof info);
  std::memcpy(buffer.data() + 128, &header, sizeof header);
  std::memcpy(buffer.data() + 640, &bitmap, sizeof bitmap);
  std::memcpy(buffer.data() + PAGE_RECORDS_SIZE, canvas.rows.data(), canvas.rows.size());
  return buffer;
}

HANDLE AddRawPrinter(const std::u16string& name, const std::u16string& host, std::uint16_t port) {
  // The structures below take pointers to mutable text, so these strings must live until the last
  // spooler call; the driver's name is used again for the printer.
  std::u16string driver = u"Demo Host-Rendered Driver", environment = u"Windows x64", file = u"qx71xpgd.so",
                 data = u"qx71xprt.ini", config = u"qx71xpui.so";
  DRIVER_INFO_3W driverInfo{};
  driverInfo.cVersion = 3;
  driverInfo.pName = driver.data();
  driverInfo.pEnvironment = environment.data();
  driverInfo.pDriverPath = file.data();
  driverInfo.pDataFile = data.data();
  driverInfo.pConfigFile = config.data();
  AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&driverInfo), APD_COPY_NEW_FILES);

  const std::u16string portName = u"IP_" + host;
  // Zeroed first: the copies below leave out the terminator and rely on the zeros behind the text.
  PORT_DATA_1 portData{};
  portData.dwVersion = 1;
  portData.cbSize = sizeof portData;
  portData.dwProtocol = PROTOCOL_RAWTCP_TYPE;
  portData.dwPortNumber = port;
  std::memcpy(portData.sztPortName, portName.c_str(), std::min<std::size_t>(portName.size(), 63) * 2);
  std::memcpy(portData.sztHostAddress, host.c_str(), std::min<std::size_t>(host.size(), 48) * 2);
  PRINTER_DEFAULTSW administer{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE monitor = nullptr;
  if (!OpenPrinterW(u",XcvMonitor Standard TCP/IP Port", &monitor, &administer)) return nullptr;
  DWORD needed = 0, status = 0;
  XcvDataW(monitor, u"AddPort", reinterpret_cast<const BYTE*>(&portData), sizeof portData, nullptr, 0, &needed,
           &status);
  ClosePrinter(monitor);

  PRINTER_INFO_2W printerInfo{};
  std::u16string printerName = name;
  printerInfo.pPrinterName = printerName.data();
  printerInfo.pPortName = const_cast<LPWSTR>(portName.c_str());
  printerInfo.pDriverName = driver.data();
  return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printerInfo));
}

void WriteToPrinter(LONG_PTR target, const void* data, DWORD size) {
  auto* spool = reinterpret_cast<SpoolTarget*>(target);
  // The spooler may take a piece at a time; a write that fails or takes nothing fails the job.
  DWORD total = 0;
  while (!spool->failed && total < size) {
    DWORD written = 0;
    // Taking nothing counts as failure, since otherwise the loop would never end.
    if (!WritePrinter(spool->printer, static_cast<const BYTE*>(data) + total, size - total, &written) || written == 0)
      spool->failed = true;
    total += written;
  }
}

}  // namespace pjldemo
