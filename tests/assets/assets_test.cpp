// The embedded menu assets: every number that the menu writer asks for is
// there, the pictures are well-formed single-image GIF89a files of the right
// size with a transparent colour, the style sheet holds its rules in order,
// and the script refers to the pictures by the names they are written under.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "assets/resources.h"
#include "common/byte_reader.h"

namespace tarvolin {
namespace {

std::string ResourceText(int number) {
  auto bytes = FindResource(number);
  if (!bytes) return {};
  return std::string(bytes->begin(), bytes->end());
}

struct PictureCase {
  int number;
  const char* name;
  int size;  // width and height in pixels
};

const PictureCase kPictures[] = {
    {4, "empty.gif", 18},          {5, "join.gif", 18},          {6, "joinbottom.gif", 18},
    {7, "line.gif", 18},           {8, "minus.gif", 18},         {9, "minusbottom.gif", 18},
    {10, "nolines_minus.gif", 18}, {11, "nolines_plus.gif", 18}, {12, "plus.gif", 18},
    {13, "plusbottom.gif", 18},    {14, "base.gif", 16},         {15, "folder.gif", 16},
    {16, "folderopen.gif", 16},    {17, "page.gif", 16},
};

TEST(Resources, ScriptStyleSheetAndPicturesPresentNothingElse) {
  EXPECT_GT(FindResource(1).value_or(std::span<const std::uint8_t>{}).size(), 1000u);
  EXPECT_GT(FindResource(2).value_or(std::span<const std::uint8_t>{}).size(), 100u);
  for (const auto& picture : kPictures) {
    EXPECT_TRUE(FindResource(picture.number).has_value()) << picture.name;
    // The number the code asks for by the file's name, also in a path.
    EXPECT_EQ(ResourceNumberOf(picture.name), picture.number);
    EXPECT_EQ(ResourceNumberOf(std::string("img\\") + picture.name), picture.number);
  }
  EXPECT_EQ(ResourceNumberOf("dtree.js"), 1);
  EXPECT_EQ(ResourceNumberOf("dtree.css"), 2);
  for (int missing : {-1, 0, 3, 18, 1000}) {
    EXPECT_FALSE(FindResource(missing).has_value()) << missing;
  }
  for (const char* unknown : {"", "img", "nothing.gif", "EMPTY.GIF"})
    EXPECT_EQ(ResourceNumberOf(unknown), 0) << unknown;
}

// What the structure walk of one GIF found.
struct GifLayout {
  std::string signature;
  int width = 0, height = 0;
  int colours = 0;
  bool transparent = false;
  int transparent_index = -1;
  int images = 0;
  bool interlaced = false;
  int image_width = 0, image_height = 0;
  bool trailer_last = false;
};

void SkipSubBlocks(ByteReader& in) {
  while (std::uint8_t length = in.U8()) in.Skip(length);
}

GifLayout WalkGif(std::span<const std::uint8_t> bytes) {
  GifLayout gif;
  ByteReader in(bytes);
  auto signature = in.Bytes(6);
  gif.signature.assign(signature.begin(), signature.end());
  gif.width = in.U16();
  gif.height = in.U16();
  std::uint8_t packed = in.U8();
  in.Skip(2);  // background colour, aspect ratio
  if (packed & 0x80) {
    gif.colours = 1 << ((packed & 7) + 1);
    in.Skip(3 * gif.colours);
  }
  for (;;) {
    std::uint8_t block = in.U8();
    if (block == 0x3B) {
      gif.trailer_last = in.at_end();
      return gif;
    }
    if (block == 0x21) {
      std::uint8_t label = in.U8();
      if (label == 0xF9) {
        in.U8();  // block size
        gif.transparent = (in.U8() & 1) != 0;
        in.Skip(2);  // delay
        gif.transparent_index = in.U8();
        in.U8();  // terminator
      } else {
        SkipSubBlocks(in);
      }
    } else if (block == 0x2C) {
      ++gif.images;
      in.Skip(4);  // left, top
      gif.image_width = in.U16();
      gif.image_height = in.U16();
      std::uint8_t image_packed = in.U8();
      gif.interlaced = (image_packed & 0x40) != 0;
      if (image_packed & 0x80) in.Skip(3 * (1 << ((image_packed & 7) + 1)));
      in.U8();  // LZW minimum code size
      SkipSubBlocks(in);
    } else {
      ADD_FAILURE() << "unknown block " << int(block);
      return gif;
    }
  }
}

TEST(Resources, PicturesAreSingleTransparentGif89aImagesOfTheirSize) {
  for (const auto& picture : kPictures) {
    SCOPED_TRACE(picture.name);
    auto bytes = FindResource(picture.number);
    ASSERT_TRUE(bytes.has_value());
    GifLayout gif;
    ASSERT_NO_THROW(gif = WalkGif(*bytes));
    EXPECT_EQ(gif.signature, "GIF89a");
    EXPECT_EQ(gif.width, picture.size);
    EXPECT_EQ(gif.height, picture.size);
    EXPECT_EQ(gif.images, 1);
    EXPECT_EQ(gif.image_width, picture.size);
    EXPECT_EQ(gif.image_height, picture.size);
    EXPECT_FALSE(gif.interlaced);
    EXPECT_TRUE(gif.transparent);
    EXPECT_GE(gif.transparent_index, 0);
    EXPECT_LT(gif.transparent_index, gif.colours);
    EXPECT_TRUE(gif.trailer_last);
  }
}

TEST(Resources, StyleSheetHoldsTheMenuRulesInOrder) {
  const std::string css = ResourceText(2);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {".dtree",
       "font-family: Verdana, Geneva, Arial, Helvetica, sans-serif; font-size: 11px; color: #666; "
       "white-space: nowrap;"},
      {".dtree img", "border: 0px; vertical-align: middle;"},
      {".dtree a", "color: #333; text-decoration: none;"},
      {".dtree a.node, .dtree a.nodeSel", "white-space: nowrap; padding: 1px 2px 1px 2px;"},
      {".dtree a.node:hover, .dtree a.nodeSel:hover", "color: #333; text-decoration: underline;"},
      {".dtree a.nodeSel", "background-color: #c0d2ec;"},
      {".dtree .clip", "overflow: hidden;"},
      // The lines as tall as the pictures, as the script counts them.
      {".dtree .dTreeNode", "height: 18px; line-height: 18px;"},
      {".dtree .dtreeNote", "color: #666; padding-left: 4px;"},
      {".dtree .dtreeSpace", "position: relative;"},
      {".dtree .dtreeWindow", "position: absolute; left: 0; top: 0; min-width: 100%;"},
      // The tabs and the box stay at the top of the frame.
      {".dtreeHead",
       "position: sticky; top: 0; z-index: 1; background: #fff; padding-bottom: 2px;"},
      {".dtreeTabs", "margin: 2px 0 4px 0;"},
      {".dtreeTab",
       "font: inherit; border: 1px solid #c0c0c0; background: #f4f4f4; color: #333; "
       "padding: 1px 10px; margin-right: 2px; cursor: pointer;"},
      {".dtreeTab.dtreeTabOn", "background: #c0d2ec; border-color: #8aa6d0;"},
  };
  std::vector<std::pair<std::string, std::string>> rules;
  const std::regex rule(R"(([^{}]+?)\s*\{([^}]*)\})");
  const std::regex blanks(R"(\s+)");
  for (std::sregex_iterator it(css.begin(), css.end(), rule), end; it != end; ++it) {
    std::string selector = std::regex_replace((*it)[1].str(), blanks, " ");
    std::string body = std::regex_replace((*it)[2].str(), blanks, " ");
    selector.erase(0, selector.find_first_not_of(' '));
    body.erase(0, body.find_first_not_of(' '));
    body.erase(body.find_last_not_of(' ') + 1);
    rules.emplace_back(selector, body);
  }
  EXPECT_EQ(rules, expected);

  // Lines end with CR LF; the last line has no line end.
  EXPECT_EQ(css.back(), '}');
  EXPECT_EQ(std::regex_search(css, std::regex("[^\r]\n")), false);
}

TEST(Resources, ScriptNamesEveryPictureAndOpensLinksInTheBodyFrame) {
  const std::string script = ResourceText(1);
  for (const auto& picture : kPictures) {
    EXPECT_NE(script.find(std::string("'img/") + picture.name + "'"), std::string::npos)
        << picture.name;
  }
  EXPECT_NE(script.find("class dTree"), std::string::npos);
  EXPECT_NE(script.find("target=\"body\""), std::string::npos);
}

}  // namespace
}  // namespace tarvolin
