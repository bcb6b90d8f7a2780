// The preview on the screen, opened and closed again and again as a host that runs all day does: the heap
// stays flat once the first windows have filled what is kept for good (fonts, pictures, the faces the
// style draws).
#include "tests/heap_growth.h"
#include "tests/screen/screen_support.h"

namespace pb::screen::testing {
namespace {

// 2,000 previews in under 1 MB.
constexpr double kAllowedPerRound = 512;

TEST_F(ScreenTest, OpeningAndClosingThePreviewOnTheScreenKeepsTheHeapFlat) {
  if (!printing::testing::heap_counted()) GTEST_SKIP() << "the heap is the sanitizer's here";
  const double grown = printing::testing::heap_growth_per_round(50, 200, [&] {
    auto w = open_preview(40);
    ASSERT_TRUE(w.valid());
    pb::app().step([&] { pb::close(*w); });
    settle();
    // What a host's event loop does with the windows closed meanwhile.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  });
  EXPECT_LT(grown, kAllowedPerRound);
}

}  // namespace
}  // namespace pb::screen::testing
