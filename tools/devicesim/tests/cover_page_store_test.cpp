// The simulator's cover page store as a strict judge: what it keeps from a CREATE and a page
// image, each refusal with its code, and the page kept as a PNG beside the received jobs.
#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>

#include "devicesim/page_maker.h"
#include "devicesim/protocols.h"
#include "devicesim_testing/http_client.h"
#include "devicesim_testing/program_process.h"
#include "devicesim_testing/simulator_fixture.h"
#include "platform_testing/fresh_root.h"

namespace devicesim {
namespace {

using testing::FormField;
using testing::HttpReply;

// Builds one field element whose tag is the keyword itself. The position is passed as text so that
// a test can send a negative number or one the store refuses, such as "1.5".
std::string Field(const std::string& keyword, const std::string& x = "10", const std::string& align = "LEFT") {
  return "<" + keyword + "><POSITION><X>" + x + "</X><Y>20</Y></POSITION><SIZE><X>300</X><Y>40</Y></SIZE>" +
         "<FONTSIZE><X>1</X><Y>2</Y></FONTSIZE><ALLIGN>" + align + "</ALLIGN></" + keyword + ">";
}

// The slot id is text, so that ids which are no number can be sent too.
std::string Create(const std::string& id, const std::string& groups) {
  return "<?xml version=\"1.0\"?>\r\n<JOB><COMMAND>CREATE</COMMAND><TYPE>COVERPAGE</TYPE><PARAM><COVERPAGE>"
         "<COVERPAGEID>" +
         id + "</COVERPAGEID><NAME>Sales</NAME>" + groups + "</COVERPAGE></PARAM></JOB>\r\n";
}

// Two groups hold one field each, with an empty group between them, so a stored layout has exactly
// two entries. The second field has a negative position, which the store accepts.
const std::string kGroups = "<ADDRESSEEINFO>" + Field("NAME") + "</ADDRESSEEINFO><MESSAGEINFO/><SENDERINFO>" +
                            Field("FAXNUMBER", "-3", "RIGHT") + "</SENDERINFO>";

// A set bit is white. The default size is one the store accepts, while a page of 1728 x 1000 is
// refused.
PageImage WhitePage(std::uint32_t width = 1728, std::uint32_t height = 2332) {
  PageImage page{width, height, {}};
  page.rows.assign(page.Stride() * height, 0xFF);
  page.rows[5 * page.Stride() + 2] = 0x0F;  // a few black dots
  return page;
}

// A white page with a band of random pixels, different for each seed.
PageImage BandedPage(unsigned seed) {
  // The band is 200 rows high and starts at row 100 + 50 * seed: seed 1 fills rows 150 to 349,
  // seed 4 rows 300 to 499. The generator gives the same sequence for the same seed, so a page can
  // be reproduced.
  PageImage page = WhitePage();
  std::mt19937 random(seed);
  for (std::size_t i = (100 + seed * 50) * page.Stride(); i < (300 + seed * 50) * page.Stride(); ++i)
    page.rows[i] = static_cast<std::uint8_t>(random());
  return page;
}

// The PNG file's pixels read by libpng, compared with the page: the first pixel that differs, or
// "" when every pixel agrees.
std::string DifferenceFrom(const std::filesystem::path& file, const PageImage& page) {
  png_image image{};
  // libpng's simplified API needs the structure zeroed and its version set before the first call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return std::string("unreadable: ") + image.message;
  // Grey output has one byte per pixel whatever the file's own depth, so pixel (x, y) is at y *
  // width + x. The comparison below counts a value other than 0 as white.
  image.format = PNG_FORMAT_GRAY;
  std::vector<std::uint8_t> gray(PNG_IMAGE_SIZE(image));
  const bool read = png_image_finish_read(&image, nullptr, gray.data(), 0, nullptr);
  if (!read) return std::string("unreadable: ") + image.message;
  // The sizes must agree before the pixels are compared, or the index could run past the end of
  // `gray`.
  if (image.width != page.width || image.height != page.height)
    return "size " + std::to_string(image.width) + " x " + std::to_string(image.height);
  for (std::uint32_t y = 0; y < page.height; ++y)
    for (std::uint32_t x = 0; x < page.width; ++x)
      if ((gray[std::size_t{y} * page.width + x] != 0) != page.White(x, y))
        return "pixel " + std::to_string(x) + ", " + std::to_string(y);
  return "";
}

// Returns the text between the tags; 6 is the length of "<CODE>". A reply without the element
// gives "", so the comparison fails with a readable message instead of substr throwing.
std::string CodeOf(const HttpReply& reply) {
  const auto start = reply.body.find("<CODE>");
  const auto end = reply.body.find("</CODE>");
  return start == std::string::npos || end == std::string::npos ? "" : reply.body.substr(start + 6, end - start - 6);
}

HttpReply Post(const std::string& url, const std::vector<FormField>& fields) {
  return testing::Send(
      {.url = url, .body = testing::MultipartBody(fields), .contentType = testing::MultipartContentType()});
}
// Takes the server's base URL, so the same helper serves the in-process simulator and the separate
// program.
HttpReply PostCreate(const std::string& base, const std::string& document) {
  return Post(base + "/UPCMD.CGI", {{"version", "1", ""}, {"datafile", document, "application/octet-stream"}});
}
HttpReply PostImage(const std::string& base, const std::string& serviceId, const std::string& page,
                    const std::string& image) {
  return Post(base + "/UPDATA.CGI",
              {{"serviceid", serviceId, ""}, {"pagenumber", page, ""}, {"binfile", image, "application/octet-stream"}});
}

// The members carry the same names as the free functions and hide them, hence the devicesim::
// qualifier in the calls. HttpUrl("") gives the base URL without a path.
class CoverPageStoreTest : public testing::SimulatorFixture {
 protected:
  HttpReply Post(const std::string& path, const std::vector<FormField>& fields) {
    return devicesim::Post(HttpUrl(path), fields);
  }
  HttpReply PostCreate(const std::string& document) { return devicesim::PostCreate(HttpUrl(""), document); }
  HttpReply PostImage(const std::string& serviceId, const std::string& page, const std::string& image) {
    return devicesim::PostImage(HttpUrl(""), serviceId, page, image);
  }
};

TEST_F(CoverPageStoreTest, CreateAndImageAreKeptAndListed) {
  // Fixing the next service id makes the reply predictable: 0xABCD is written as eight upper-case
  // hex digits, "0000ABCD".
  GetDevice().Update([](DeviceState& state) { state.nextCoverPageServiceId = 0xABCD; });
  const HttpReply created = PostCreate(Create("3", kGroups));
  ASSERT_EQ(created.status, 200);
  EXPECT_EQ(CodeOf(created), "600");
  EXPECT_NE(created.body.find("<SERVICEID>0000ABCD</SERVICEID>"), std::string::npos) << created.body;
  const DeviceState state = GetDevice().Snapshot();
  // The slots are a list, so the only one is at 0 although its id is 3; the contents are looked up
  // by the id itself.
  const CoverPageSlot slot = state.coverPages.at(0);
  const CoverPageContent content = state.coverPageContents.at(3);
  EXPECT_EQ(slot.id, 3);
  EXPECT_EQ(slot.name, "Sales");
  EXPECT_EQ(content.layout, (std::vector<CoverPageField>{{"ADDRESSEEINFO", "NAME", 10, 20, 300, 40, 1, 2, "LEFT"},
                                                         {"SENDERINFO", "FAXNUMBER", -3, 20, 300, 40, 1, 2, "RIGHT"}}));
  EXPECT_EQ(content.timestamp.size(), 19u);
  // No image yet: the path is not listed and not served.
  EXPECT_EQ(testing::Send({.method = "GET", .url = HttpUrl("/coverpage/3.tif")}).status, 404);

  for (const PageCoding coding : {PageCoding::Mmr, PageCoding::Mh, PageCoding::Jbig}) {
    // An accepted image uses up its service id, so the id is put back as waiting for slot 3 before
    // each upload. One CREATE can then take all three codings.
    GetDevice().Update([](DeviceState& state) { state.pendingCoverPageImages[0xABCD] = 3; });
    TiffPageOptions options;
    options.coding = coding;
    const std::string tiff = MakeTiffPage(WhitePage(), options);
    // The id is sent in lower case, although the reply to the CREATE wrote it in upper case.
    const HttpReply sent = PostImage("0000abcd", "1", tiff);
    EXPECT_EQ(CodeOf(sent), "600") << int(coding) << sent.body;
    const HttpReply served = testing::Send({.method = "GET", .url = HttpUrl("/coverpage/3.tif")});
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.Header("Content-Type"), "image/tiff");
    // The image is served byte for byte as it was uploaded, not encoded again.
    EXPECT_EQ(served.body, tiff);
  }
  // Each upload replaced the one before it, so this is the compression of the last, the JBIG page.
  EXPECT_EQ(GetDevice().Snapshot().coverPageContents.at(3).imageCompression, 9);

  const HttpReply listed =
      PostCreate("<JOB><COMMAND>LIST</COMMAND><TYPE>COVERPAGE</TYPE><PARAM><COVERPAGE>.</COVERPAGE></PARAM></JOB>");
  // The image path is listed now that an image is there. The timestamp is the one read before the
  // uploads, so they must not have changed it.
  EXPECT_NE(listed.body.find("<COVERPAGEID>3</COVERPAGEID><NAME>Sales</NAME><IMAGEPATH>/coverpage/3.tif</IMAGEPATH>"
                             "<TIMESTAMP>" +
                             content.timestamp + "</TIMESTAMP>"),
            std::string::npos)
      << listed.body;
}

TEST_F(CoverPageStoreTest, CreateRefusals) {
  // The codes tell the refusals apart: 601 for the type, 602 for the slot id, 603 for a missing
  // name, 604 when no group has a field, 605 for a bad field.
  const struct {
    const char* name;
    std::string document;
    const char* code;
  } cases[] = {
      {"slot 0", Create("0", kGroups), "602"},
      {"slot 21", Create("21", kGroups), "602"},
      {"slot not a number", Create("x", kGroups), "602"},
      {"no group", Create("1", "<ADDRESSEEINFO/><MESSAGEINFO/>"), "604"},
      {"unknown keyword",
       Create("1", "<ADDRESSEEINFO>" + Field("NAME2") + "</ADDRESSEEINFO><MESSAGEINFO/><SENDERINFO/>"), "605"},
      {"bad number",
       Create("1", "<ADDRESSEEINFO>" + Field("NAME", "1.5") + "</ADDRESSEEINFO><MESSAGEINFO/><SENDERINFO/>"), "605"},
      {"bad alignment",
       Create("1", "<ADDRESSEEINFO>" + Field("NAME", "1", "MIDDLE") + "</ADDRESSEEINFO><MESSAGEINFO/><SENDERINFO/>"),
       "605"},
      {"no name",
       "<JOB><COMMAND>CREATE</COMMAND><TYPE>COVERPAGE</TYPE><PARAM><COVERPAGE><COVERPAGEID>1</COVERPAGEID>" + kGroups +
           "</COVERPAGE></PARAM></JOB>",
       "603"},
      {"another type", "<JOB><COMMAND>CREATE</COMMAND><TYPE>ADDRESS</TYPE><PARAM><COVERPAGE/></PARAM></JOB>", "601"},
  };
  for (const auto& c : cases) EXPECT_EQ(CodeOf(PostCreate(c.document)), c.code) << c.name;
  // No refused CREATE may leave a slot behind.
  EXPECT_TRUE(GetDevice().Snapshot().coverPages.empty());
}

TEST_F(CoverPageStoreTest, ImageRefusals) {
  // The CREATE below is given this id, so "00000010" is the one waiting for an image.
  GetDevice().Update([](DeviceState& state) { state.nextCoverPageServiceId = 0x10; });
  ASSERT_EQ(CodeOf(PostCreate(Create("2", kGroups))), "600");
  const std::string good = MakeTiffPage(WhitePage(), {});
  const struct {
    const char* name;
    std::string serviceId, page, image;
    const char* code;
  } cases[] = {
      {"upper-case id", "0000001A", "1", good, "606"},
      {"short id", "10", "1", good, "606"},
      {"not waiting", "00000011", "1", good, "606"},
      {"page 2", "00000010", "2", good, "607"},
      {"not a TIFF", "00000010", "1", "II*\0garbage", "608"},
      {"wrong size", "00000010", "1", MakeTiffPage(WhitePage(1728, 1000), {}), "608"},
  };
  for (const auto& c : cases) EXPECT_EQ(CodeOf(PostImage(c.serviceId, c.page, c.image)), c.code) << c.name;
  // Leaving out the "binfile" part altogether has a code of its own, apart from 608 for a bad
  // image.
  EXPECT_EQ(CodeOf(Post("/UPDATA.CGI", {{"serviceid", "00000010", ""}, {"pagenumber", "1", ""}})), "609");
  // A form the device cannot read is refused at the HTTP level.
  EXPECT_EQ(Post("/UPDATA.CGI", {{"serviceid", "00000010", ""}, {"serviceid", "00000010", ""}}).status, 400);
  // The same id is accepted after the refusals above, so a refused upload does not use it up.
  EXPECT_EQ(CodeOf(PostImage("00000010", "1", good)), "600");
  // The service id is used up.
  EXPECT_EQ(CodeOf(PostImage("00000010", "1", good)), "606");
}

TEST_F(CoverPageStoreTest, FaultsAnswerAnotherCodeOrCord) {
  // A fault code replaces the result of a CREATE that is otherwise valid, and the slot is not
  // kept.
  GetDevice().Update([](DeviceState& state) { state.coverPageFaultCode = 601; });
  EXPECT_EQ(CodeOf(PostCreate(Create("1", kGroups))), "601");
  EXPECT_TRUE(GetDevice().Snapshot().coverPages.empty());
  GetDevice().Update([](DeviceState& state) {
    // The fault code is cleared first, so that the second CREATE succeeds and its 600 can be
    // looked for under the other tag. CodeOf would return "" for such a reply, so the body is
    // searched directly.
    state.coverPageFaultCode = 0;
    state.coverPageCodeAsCord = true;
  });
  const HttpReply reply = PostCreate(Create("1", kGroups));
  EXPECT_NE(reply.body.find("<CORD>600</CORD>"), std::string::npos) << reply.body;
}

class CoverPagePictureTest : public CoverPageStoreTest {
 protected:
  // Configure runs before the simulator starts, so the pictures are kept from the first request
  // on.
  void Configure(Simulator& simulator) override { KeepCoverPagePictures(simulator.Routes(), Folder()); }
  static std::filesystem::path Folder() { return platform_testing::CurrentRoot() / "received"; }
};

TEST_F(CoverPagePictureTest, EachPageTakenIsKeptAsItsSlotsPng) {
  GetDevice().Update([](DeviceState& state) { state.nextCoverPageServiceId = 0x20; });
  const struct {
    PageCoding coding;
    unsigned seed;
  } cases[] = {{PageCoding::Mmr, 1}, {PageCoding::Mh, 2}, {PageCoding::Jbig, 3}};
  // Follows the ids the simulator hands out: one for each CREATE, counting up from 0x20.
  std::uint32_t serviceId = 0x20;
  for (const auto& c : cases) {
    ASSERT_EQ(CodeOf(PostCreate(Create("3", kGroups))), "600");
    // Each round draws a different page, so a picture left from the round before would show up as
    // a difference.
    const PageImage page = BandedPage(c.seed);
    TiffPageOptions options;
    options.coding = c.coding;
    // Eight hex digits and the terminating null: 0x20 becomes "00000020".
    char id[9];
    std::snprintf(id, sizeof id, "%08x", serviceId++);
    ASSERT_EQ(CodeOf(PostImage(id, "1", MakeTiffPage(page, options))), "600") << c.seed;
    // A later page of the slot replaces the picture.
    EXPECT_EQ(DifferenceFrom(Folder() / "coverpage-3.png", page), "") << c.seed;
  }
  // A refused page leaves no picture.
  ASSERT_EQ(CodeOf(PostCreate(Create("4", kGroups))), "600");
  // The three rounds used 0x20 to 0x22, so this CREATE was given 0x23.
  EXPECT_EQ(CodeOf(PostImage("00000023", "1", MakeTiffPage(WhitePage(1728, 1000), {}))), "608");
  EXPECT_FALSE(std::filesystem::exists(Folder() / "coverpage-4.png"));
  // The one file is slot 3's picture; a leftover temporary file would be counted as well.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()), {}), 1);
}

// The program keeps the uploaded page in its jobs folder.
TEST(CoverPageProgramTest, KeepsAnUploadedPageInTheJobsFolder) {
  using namespace std::chrono_literals;
  const auto folder = platform_testing::CurrentRoot() / "received";
  testing::ProgramProcess child({"--raw-port", "0", "--discovery-port", "0", "--jobs-folder", folder.string()});
  const auto ports = child.ReadPorts(60s);
  ASSERT_TRUE(ports && ports->count("http")) << child.Stderr();
  const std::string base = "http://127.0.0.1:" + std::to_string(ports->at("http"));
  ASSERT_EQ(CodeOf(PostCreate(base, Create("5", kGroups))), "600");
  const PageImage page = BandedPage(4);
  // The state of a separate process cannot be set from here, so the test relies on 0x1000 being
  // the first service id of a freshly started program.
  ASSERT_EQ(CodeOf(PostImage(base, "00001000", "1", MakeTiffPage(page, {}))), "600");
  // The program is still running, so the picture must be complete on disk by the time the upload
  // has been answered.
  EXPECT_EQ(DifferenceFrom(folder / "coverpage-5.png", page), "");
  child.Signal(SIGTERM);
  // Exit code 0 shows that the program handled the signal and ended by itself; being killed by
  // SIGTERM (15) would give 143.
  EXPECT_EQ(child.Wait(60s), 0) << child.Stderr();
}

}  // namespace
}  // namespace devicesim
