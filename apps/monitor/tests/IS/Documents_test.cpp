// The document requests, thumbnails and the web page link against the simulated device.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "DeviceFixture.h"
#include "System/SystemError.h"
#include "devicesim/information_server.h"
#include "platform/launcher.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace Watchpost::IS::testing {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A picture written by Qt's own encoder, as an independent source of the bytes.
std::string Picture(const char* format) {
  QImage image(5, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format)) << format;
  return bytes.toStdString();
}

class DocumentsTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    devicesim::AddDocument(GetDevice(), {"D1", kUser, "image/tiff", "tiff bytes", false});
    devicesim::AddDocument(GetDevice(), {"D2", kUser, "application/pdf", "pdf bytes", false});
    devicesim::AddDocument(GetDevice(), {"D3", kUser, "image/jpeg", Picture("JPEG"), false});
  }

  std::u16string Folder() const { return platform::Utf8ToWide((platform_testing::CurrentRoot() / "").string()); }
  bool IsRead(const std::string& id) {
    return GetDevice().Update(
        [&](devicesim::DeviceState& state) { return state.informationServer.FindDocument(id)->read; });
  }
};

TEST_F(DocumentsTest, DownloadsTakeTheExtensionOfTheirKind) {
  InformationServer client = Client();
  const struct {
    const char* id;
    std::u16string name;
    std::u16string saved;
  } cases[] = {
      {"D1", u"fax", u"fax.tif"},
      {"D1", u"fax.TIFF", u"fax.TIFF"},
      {"D1", u"scan.pdf", u"scan.pdf.tif"},
      {"D2", u"doc", u"doc.pdf"},
  };
  for (const auto& c : cases) {
    std::u16string path = Folder() + c.name;
    client.DownloadImage(EntryUser(), platform::Utf8ToWide(c.id), path, kTimeout);
    EXPECT_EQ(path, Folder() + c.saved);
    EXPECT_EQ(ReadFile(platform::WideToUtf8(path)), c.id == std::string("D1") ? "tiff bytes" : "pdf bytes");
  }
  const auto logged = Requests("/watchpost.htm", 4);
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged[0].target, "/watchpost.htm?IFM=1&DC=D1&UN=alice&ISR=0");
  EXPECT_EQ(logged[0].Header("Authorization"), "") << "a download sends no credentials";
  EXPECT_FALSE(IsRead("D1"));

  client.SetIsRead(true);
  client.GetImage(EntryUser(), u"D2");
  EXPECT_EQ(client.GetImageExtension(), u".pdf");
  client.SaveImage(Folder() + u"preview");
  EXPECT_EQ(ReadFile(platform::WideToUtf8(Folder() + u"preview")), "pdf bytes");
  EXPECT_TRUE(IsRead("D2"));
}

TEST_F(DocumentsTest, PrintAndDeleteGoWithTheUsersCredentials) {
  InformationServer client = Client();
  client.Print(EntryUser(), u"D1", kTimeout);
  client.Delete(EntryUser(), u"D2", kTimeout);
  const auto logged = Requests("/watchpost.htm", 2);
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0].target, "/watchpost.htm?IFM=2&DC=D1&UN=alice&ISR=0");
  EXPECT_EQ(logged[1].target, "/watchpost.htm?IFM=5&DC=D2&UN=alice");
  for (const auto& request : logged) EXPECT_EQ(request.Header("Authorization"), "Basic YWxpY2U6cHctYWxpY2U=");
  GetDevice().Read([](const devicesim::DeviceState& state) {
    ASSERT_EQ(state.informationServer.prints.size(), 1u);
    EXPECT_EQ(state.informationServer.prints[0].document, "D1");
    ASSERT_EQ(state.informationServer.deletions.size(), 1u);
    EXPECT_EQ(state.informationServer.deletions[0].document, "D2");
  });
  EXPECT_EQ(ThrownClass([&] { client.Print(EntryUser(u"wrong"), u"D1", kTimeout); }), "ServerError");
  EXPECT_EQ(ThrownClass([&] {
              client.DownloadImage(EntryUser(), u"D2", *std::make_unique<std::u16string>(Folder() + u"x"), kTimeout);
            }),
            "ServerError")
      << "a deleted document is gone";
}

TEST_F(DocumentsTest, ThumbnailsComeFromTheEntrysDeviceWithCredentials) {
  InformationServer client = Client();
  const auto image = client.GetThumbnail(EntryUser(), u"http://elsewhere.example:8080/thumbnail.jpg?doc=D3", kTimeout);
  const auto logged = Requests("/thumbnail.jpg", 1);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].target, "/thumbnail.jpg?doc=D3&ifm=1");
  EXPECT_EQ(logged[0].Header("Authorization"), "Basic YWxpY2U6cHctYWxpY2U=");
  const QImage& picture = image->GetBitmap();
  EXPECT_EQ(picture.width(), 32);
  EXPECT_EQ(picture.height(), 24);
  EXPECT_EQ(&image->GetBitmap(), &picture) << "the same picture on later calls";
  EXPECT_EQ(ThrownClass([&] { client.GetThumbnail(EntryUser(), u"thumbnail.jpg", kTimeout); }), "IS::InvalidResponse");
}

TEST(ThumbnailTargetTest, Cases) {
  const struct {
    std::u16string address;
    std::string target;
  } cases[] = {
      {u"http://host/thumb.cgi?id=7", "/thumb.cgi?id=7&ifm=1"},
      {u"http://host/thumb.cgi?id=7&ifm=2", "/thumb.cgi?id=7&ifm=2"},
      {u"http://host/thumb.cgi?id=7&IFM=2", "/thumb.cgi?id=7&IFM=2&ifm=1"},
      {u"https://other:8443/a/b?x=1", "/a/b?x=1&ifm=1"},
      {u"host/thumb", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ThumbnailTarget(c.address), c.target) << platform::WideToUtf8(c.address);
}

TEST(FixExtensionTest, Cases) {
  const struct {
    std::u16string extension;
    std::u16string path;
    std::u16string fixed;
    bool appended;
  } cases[] = {
      {u".tif", u"C:\\docs\\fax", u"C:\\docs\\fax.tif", true},
      {u".tif", u"C:\\docs\\fax.TIFF", u"C:\\docs\\fax.TIFF", false},
      {u".tif", u"C:\\docs\\fax.pdf", u"C:\\docs\\fax.pdf.tif", true},
      {u".jpeg", u"/home/a/p.JPG", u"/home/a/p.JPG", false},
      {u".jpeg", u"/home/a/p.jpeg", u"/home/a/p.jpeg", false},
      {u".pdf", u"/home/a.b/doc", u"/home/a.b/doc.pdf", true},
      {u"", u"/home/a/doc.bin", u"/home/a/doc.bin", true},
  };
  for (const auto& c : cases) {
    std::u16string path = c.path;
    EXPECT_EQ(FixExtension(c.extension, path), c.appended) << platform::WideToUtf8(c.path);
    EXPECT_EQ(path, c.fixed);
  }
  EXPECT_EQ(GetExtension(Watchpost::HTTP::ContentKind::Other), u"");
  EXPECT_EQ(GetExtension(Watchpost::HTTP::ContentKind::Jpeg), u".jpeg");
}

TEST(LoginUrlTest, Cases) {
  const struct {
    int http;
    int https;
    bool ssl;
    int ifm;
    std::string url;
  } cases[] = {
      {80, 443, false, 3, "http://192.0.2.1/watchpost.htm?IFM=3&UN=alice"},
      {8080, 443, false, 4, "http://192.0.2.1:8080/watchpost.htm?IFM=4&UN=alice"},
      {80, 8443, true, 3, "https://192.0.2.1:8443/watchpost.htm?IFM=3&UN=alice"},
      {80, 443, true, 3, "https://192.0.2.1/watchpost.htm?IFM=3&UN=alice"},
  };
  platform::ScriptedRunner runner;
  platform::ScopedRunner scoped(runner);
  for (const auto& c : cases) {
    InformationServer client =
        InformationServer::Create(MonitoredEntry::MFP(u"printer", u"192.0.2.1", c.http, c.https, c.ssl));
    client.GetLoginURL(MonitoredEntry::User(u"Alice", u"alice", MonitoredEntry::Password(u"pw")), c.ifm);
  }
  const auto opened = runner.Requests();
  ASSERT_EQ(opened.size(), std::size(cases));
  for (std::size_t i = 0; i < opened.size(); ++i) EXPECT_EQ(opened[i].target, cases[i].url);
}

TEST(MemoryImageTest, DecodesOnceAndRefusesWhatIsNoPicture) {
  for (const char* format : {"JPEG", "BMP"}) {
    const std::string bytes = Picture(format);
    MemoryImage image(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(image.GetBitmap().size(), QSize(5, 4)) << format;
  }
  const std::string png = Picture("PNG");
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } refused[] = {
      {"empty", {}},
      {"text", {'n', 'o', ' ', 'p', 'i', 'c'}},
      {"a format the system loader does not read", std::vector<std::uint8_t>(png.begin(), png.end())},
  };
  for (const auto& c : refused) {
    MemoryImage image(c.bytes);
    EXPECT_THROW(image.GetBitmap(), Watchpost::SystemError) << c.name;
    EXPECT_THROW(image.GetBitmap(), Watchpost::SystemError) << "tried again: " << c.name;
  }
}

// The dialog's quit closes a download that another thread runs: the device never answers, and
// the time-out is far beyond the test's, so only the close ends the request.
TEST_F(DocumentsTest, ACloseFromAnotherThreadEndsTheRunningDownloadAtOnce) {
  Config config = GetConfig();
  config[Config::DOWNLOAD_IMAGE] = {5000, 0, 5000, 600000};
  SetConfig(config);
  Faults().Set("/watchpost.htm", devicesim::Fault::Do(devicesim::FaultAction::NoAnswer));
  InformationServer client = Client();
  std::string thrown;
  std::thread download([&, running = client]() mutable {
    thrown = ThrownClass([&] {
      running.GetImage(EntryUser(), u"D1");
      running.SaveImage(Folder() + u"saved");
    });
  });
  while (Log().ForPath("/watchpost.htm").empty()) std::this_thread::yield();
  client.CloseConnection();
  download.join();
  EXPECT_EQ(thrown, "HTTP::Error");
  EXPECT_FALSE(std::filesystem::exists(platform::WideToUtf8(Folder() + u"saved")));

  // The client serves its owner again afterwards.
  Faults().Clear("/watchpost.htm");
  client.GetImage(EntryUser(), u"D2");
  EXPECT_EQ(client.GetImageExtension(), u".pdf");
}

}  // namespace
}  // namespace Watchpost::IS::testing
