// The trees of real contents files, compiled into help files: each layout
// that help compilers and documentation generators write gives the tree
// that its lists nest, with each item's own name and link.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "menu/menu_tree.h"
#include "menu/sitemap_scanner.h"
#include "menu_test_util.h"
#include "storage/contents_reader.h"

namespace tarvolin {
namespace {

struct LayoutCase {
  const char* fixture;
  std::string tree;  // test::Dump of the root's children
};

// Names the case by its fixture in test names and failures.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.fixture; }

class ContentsLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(ContentsLayouts, GiveTheTreeTheListsNest) {
  ContentsReader contents(std::string(TARVOLIN_TEST_DATA) + "/chm/" + GetParam().fixture + ".chm");
  MenuTree tree;
  MenuNode* root = tree.AddTopLevel(contents.GetTitle());
  std::string converted;
  AddSitemapTree(contents.ContentsText(&converted), tree, root);
  EXPECT_EQ(test::Dump(*root), GetParam().tree);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ContentsLayouts,
    testing::Values(
        // Every child list in a list of its own, closed before the next opens.
        LayoutCase{"split_lists",
                   "Getting Started=start.htm{Installing=install.htm,First Steps=steps.htm{"
                   "Opening a File=open.htm}},"
                   "Reference=reference.htm{Commands=commands.htm,Options={Colours=colours.htm}},"
                   "About=about.htm"},
        // Two list starts in a row after an item, closed by two list ends.
        LayoutCase{"double_lists",
                   "Tools={Hammer=hammer.htm,Saw=saw.htm,Drill=drill.htm},"
                   "Materials=materials.htm{Wood=wood.htm{Oak=oak.htm,Pine=pine.htm},"
                   "Stone=stone.htm},"
                   "Index=index.htm"},
        // Local before Name, no Name, a second pair in one object.
        LayoutCase{"param_order",
                   "Overview=overview.htm,Details=details.htm,=untitled.htm,"
                   "Topics=first.htm{Child=child.htm,=nameless.htm},Last=last.htm"},
        // One list per level with items after a sublist: unchanged.
        LayoutCase{"nested",
                   "Welcome=index.htm,Folder A={Level A one=a/a1.htm,Level A two=a/a2.htm,"
                   "Folder B={Level B=a/b/b1.htm{Level C=a/b/c/c1.htm{Level D=a/b/c/d/d1.htm,"
                   "Level D two=a/b/c/d/d2.htm}}}},Empty group="},
        LayoutCase{"sitemap", "Intro=html/intro.htm{Sub=html/sub.htm}"}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.fixture); });

}  // namespace
}  // namespace tarvolin
