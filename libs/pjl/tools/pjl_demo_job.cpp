// pjl_demo_job: prints a generated two-page document the way the host-rendered driver does it:
// rendered pages through TAVPJLKIT into a spooler job on a printer whose RAW port leads to the
// device (the simulator), then says what was sent.
//
//   pjl_demo_job --host 127.0.0.1 --port 9100 [--user NAME --password-stdin]
#include <iostream>
#include <string>
#include <vector>

#include "demo_document.h"
#include "platform/spooler.h"
#include "platform/text.h"

namespace {

int Usage() {
  std::cerr << "usage: pjl_demo_job --host ADDR --port N [--user NAME [--password-stdin]]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string host, user, password;
  int port = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--password-stdin") {
      std::getline(std::cin, password);  // never on the command line
    } else if (i + 1 < argc && option == "--host") {
      host = argv[++i];
    } else if (i + 1 < argc && option == "--port") {
      port = std::atoi(argv[++i]);
    } else if (i + 1 < argc && option == "--user") {
      user = argv[++i];
    } else {
      return Usage();
    }
  }
  if (host.empty() || port < 1 || port > 65535) return Usage();

  const std::u16string printerName = u"Demo Printer";
  HANDLE printer = pjldemo::AddRawPrinter(printerName, platform::Utf8ToWide(host), static_cast<std::uint16_t>(port));
  if (printer == nullptr) {
    std::cerr << "pjl_demo_job: cannot add the printer (" << GetLastError() << ")\n";
    return 1;
  }
  std::u16string document = u"Demo document";
  DOC_INFO_1W doc{document.data(), nullptr, nullptr};
  if (StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)) == 0) {
    std::cerr << "pjl_demo_job: cannot start the spooler job (" << GetLastError() << ")\n";
    return 1;
  }
  pjldemo::SpoolTarget target{printer};
  bool ok = InitializeImage(document.c_str(), &pjldemo::WriteToPrinter, reinterpret_cast<LONG_PTR>(&target)) != FALSE;
  for (int page = 1; ok && page <= 2; ++page) {
    std::vector<BYTE> buffer = pjldemo::RenderedPage(page, platform::Utf8ToWide(user), platform::Utf8ToWide(password));
    ok = XChgImage(buffer.data(), static_cast<DWORD>(buffer.size())) != FALSE && !target.failed;
    std::cout << "page " << page
              << ": 2480 x 3508 pixels at 300 dpi handed to XChgImage: " << (ok ? "coded and spooled" : "FAILED")
              << "\n";
  }
  ok = TerminateImage(nullptr) != FALSE && !target.failed && ok;
  std::cout << "TerminateImage: " << (ok ? "job ended" : "FAILED") << "\n";
  const bool delivered = EndDocPrinter(printer) != FALSE;
  std::cout << "spooler: job on \"Demo Printer\" " << (delivered ? "sent to " : "NOT sent to ") << host << ":" << port
            << " (RAW)\n";
  ClosePrinter(printer);
  return ok && delivered ? 0 : 1;
}
