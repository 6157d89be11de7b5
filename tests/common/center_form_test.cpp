/*
 * Checks where CenterForm puts a child window, using one table of parent and child rectangles with
 * the expected corner. The parent's left is divided by 0.85 before half the difference in widths
 * is added, while its top is used unscaled. The result is then held within the screen, and where
 * the child is larger than the screen, 0 wins over the far limit.
 */
#include "common/center_form.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

// The main window's size, and a screen of 1280 x 960 pixels at 15 twips each.
constexpr long kParentWidth = 9480;
constexpr long kParentHeight = 4635;
constexpr long kScreenWidth = 19200;
// For the usual 4000 x 3035 child the largest corner is 19200 - 4000 = 15200 and 14400 - 3035 =
// 11365. A parent at top 12000 would give 12800, so 11365 is expected.
constexpr long kScreenHeight = 14400;

TEST(CenterForm, PlacesTheChildOverTheParent) {
  struct Case {
    const char* name;
    TwipsRect parent;
    TwipsRect child;  // only the size counts
    TwipsPoint at;
  } const cases[] = {
      // left = 1700 / 0.85 + (9480 - 4000) / 2 = 2000 + 2740; top = 1000 + (4635 - 3035) / 2
      {"centred", {1700, 1000, kParentWidth, kParentHeight}, {0, 0, 4000, 3035}, {4740, 1800}},
      {"parent at the origin", {0, 0, kParentWidth, kParentHeight}, {5, 5, 4000, 3035}, {2740, 800}},
      // 1000 / 0.85 = 1176.47 is rounded to whole twips
      {"whole twips", {1000, 0, kParentWidth, kParentHeight}, {0, 0, 4000, 3035}, {3916, 800}},
      {"child wider than the parent", {1700, 1000, kParentWidth, kParentHeight}, {0, 0, 11480, 3035}, {1000, 1800}},
      {"above the screen", {1700, -2000, kParentWidth, kParentHeight}, {0, 0, 4000, 3035}, {4740, 0}},
      {"below the screen", {1700, 12000, kParentWidth, kParentHeight}, {0, 0, 4000, 3035}, {4740, 14400 - 3035}},
      {"left of the screen", {-5100, 1000, kParentWidth, kParentHeight}, {0, 0, 4000, 3035}, {0, 1800}},
      {"right of the screen", {15300, 1000, kParentWidth, kParentHeight}, {0, 0, 4000, 3035}, {19200 - 4000, 1800}},
      {"just fits at the bottom", {0, 14400 - 3035 - 800, kParentWidth, kParentHeight}, {0, 0, 4000, 3035},
       {2740, 14400 - 3035}},
      // Larger than the screen: the top-left corner stays on the screen.
      {"taller than the screen", {1700, 1000, kParentWidth, kParentHeight}, {0, 0, 4000, 20000}, {4740, 0}},
      {"wider than the screen", {1700, 1000, kParentWidth, kParentHeight}, {0, 0, 30000, 3035}, {0, 1800}},
  };
  for (const Case& c : cases) {
    // The child comes first; both arguments are TwipsRect, so swapping them would still compile.
    const TwipsPoint at = CenterForm(c.child, c.parent, kScreenWidth, kScreenHeight);
    EXPECT_EQ(at.left, c.at.left) << c.name;
    EXPECT_EQ(at.top, c.at.top) << c.name;
  }
}

}  // namespace
}  // namespace lw
