// Fade, slide and label records: how they move, age and leave their lists.
#include "model/animations.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs that many update passes, one per animation frame; zero or fewer runs none.
void Advance(TGridAnimations& anims, int updates) {
  for (int i = 0; i < updates; ++i) anims.Update();
}

}  // namespace

TEST(TSlideTile, CreateHoldsItsArguments) {
  auto t = TSlideTile::Create(5, 4, 1.5f, 2.5f, 0.25f, -0.5f);
  EXPECT_EQ(t->color, 5);
  EXPECT_EQ(t->number, 4);
  EXPECT_EQ(t->x, 1.5f);
  EXPECT_EQ(t->y, 2.5f);
  EXPECT_EQ(t->xm, 0.25f);
  EXPECT_EQ(t->ym, -0.5f);
  EXPECT_EQ(t->life, 15.0f);
}

TEST(TGridAnimations, SliderMovesFifteenStepsThenStands) {
  TGridAnimations anims;
  anims.AddSlider(0, 3, 2.0f, 5.0f, 1);
  ASSERT_EQ(anims._sliders.Count(), 1);
  auto t = anims._sliders.First();
  // A slide covers exactly one cell: 2/30 per update over a life of 15 updates gives 1.
  const float step = 2.0f / 30.0f;
  EXPECT_EQ(t->xm, step);
  EXPECT_EQ(t->ym, 0.0f);
  float x = 2.0f;
  // Each of these updates moves the record by its step and takes 1 from its life, which starts at
  // 15.
  for (int i = 1; i <= 15; ++i) {
    anims.Update();
    x += step;
    EXPECT_EQ(t->x, x) << "update " << i;
    EXPECT_EQ(t->y, 5.0f);
  }
  EXPECT_EQ(t->life, 0.0f);
  EXPECT_NEAR(t->x, 3.0f, 1e-5f);
  // Once life has reached 0, an update only ages the record: life goes to -1 and x keeps the
  // fifteenth step's value.
  anims.Update();
  EXPECT_EQ(t->life, -1.0f);
  EXPECT_EQ(t->x, x) << "a spent slide stands still";
  EXPECT_EQ(anims._sliders.Count(), 1) << "only a Reset drops it";
}

TEST(TGridAnimations, SliderDirections) {
  struct Case {
    int angle;
    float dx, dy;
  };
  // Angles 0 to 3 point up, right, down and left, with y growing downward; -1 and 4 give no
  // motion.
  const Case cases[] = {{0, 0, -1}, {1, 1, 0}, {2, 0, 1}, {3, -1, 0}, {-1, 0, 0}, {4, 0, 0}};
  for (const Case& c : cases) {
    TGridAnimations anims;
    anims.AddSlider(2, 6, 4.0f, 4.0f, c.angle);
    auto t = anims._sliders.First();
    EXPECT_EQ(t->color, 2);
    EXPECT_EQ(t->number, 6);
    EXPECT_EQ(t->xm, 2.0f * c.dx / 30.0f) << c.angle;
    EXPECT_EQ(t->ym, 2.0f * c.dy / 30.0f) << c.angle;
    // Twenty updates outlast the 15 moving ones, so each record ends one cell from its start, or
    // on it when it has no direction.
    Advance(anims, 20);
    EXPECT_NEAR(t->x, 4.0f + c.dx, 1e-5f) << c.angle;
    EXPECT_NEAR(t->y, 4.0f + c.dy, 1e-5f) << c.angle;
  }
}

TEST(TGridAnimations, FadeStaysAndRunsDown) {
  TGridAnimations anims;
  anims.AddPoof(4, 2, 6.0f, 1.0f);
  auto t = anims._clears.First();
  // A fade record also starts at life 15 and stays listed after its life drops below zero.
  anims.Update();
  EXPECT_EQ(t->life, 14.0f);
  Advance(anims, 14);
  EXPECT_EQ(t->life, 0.0f);
  Advance(anims, 2);
  EXPECT_EQ(t->life, -2.0f);
  EXPECT_EQ(t->x, 6.0f);
  EXPECT_EQ(t->y, 1.0f);
  EXPECT_EQ(anims._clears.Count(), 1);
  EXPECT_TRUE(anims._sliders.IsEmpty());
}

TEST(TGridAnimations, LabelIsListedForSixtyTwoUpdates) {
  TGridAnimations anims;
  anims.AddScore(2, 150, 4.0f, 3.0f);
  ASSERT_EQ(anims._scores.Count(), 1);
  auto label = anims._scores.First();
  EXPECT_EQ(*label->link, label) << "the label knows its own place in the list";
  EXPECT_EQ(label->combo, 2);
  EXPECT_EQ(label->score, 150);
  EXPECT_EQ(label->x, 4.0f);
  EXPECT_EQ(label->life, TFloatScore::DefaultLife);

  float y = 3.0f;
  // A label starts at 60 (one update leaves 59 in the next test) and rises 0.04 per update; after
  // 61 updates its life is -1 and it is still listed.
  for (int i = 0; i < 61; ++i) {
    anims.Update();
    y -= 0.04f;
  }
  EXPECT_EQ(anims._scores.Count(), 1);
  EXPECT_EQ(label->life, -1.0f);
  EXPECT_EQ(label->y, y);
  // The pass that ages a label from -1 to -2 removes it; after that, the test's pointer is the
  // only owner left.
  anims.Update();
  EXPECT_TRUE(anims._scores.IsEmpty());
  EXPECT_EQ(label->life, -2.0f) << "the removing pass still ages it";
  EXPECT_EQ(label.use_count(), 1);
}

TEST(TGridAnimations, ExpiringLabelLeavesTheOthersInThePass) {
  TGridAnimations anims;
  for (int i = 0; i < 3; ++i) anims.AddScore(1, 10 * i, static_cast<float>(i), 5.0f);
  std::vector<std::shared_ptr<TFloatScore>> labels(anims._scores.begin(), anims._scores.end());
  // Forcing the middle label to -1 makes this pass drop it, while the other two still age, rise
  // and keep their order.
  labels[1]->life = -1.0f;

  anims.Update();
  ASSERT_EQ(anims._scores.Count(), 2);
  EXPECT_EQ(anims._scores.First(), labels[0]);
  EXPECT_EQ(anims._scores.Last(), labels[2]);
  for (int i : {0, 2}) {
    EXPECT_EQ(labels[i]->life, 59.0f) << i;
    EXPECT_EQ(labels[i]->y, 5.0f - 0.04f) << i;
  }
  EXPECT_EQ(labels[1]->life, -2.0f);
}

TEST(TGridAnimations, ResetDropsTileRecordsAndKeepsLabels) {
  TGridAnimations anims;
  anims.Reset();
  anims.Update();  // both harmless on empty lists
  EXPECT_TRUE(anims._scores.IsEmpty());

  anims.AddScore(3, 480, 1.0f, 1.0f);
  anims.AddPoof(0, 1, 0.0f, 0.0f);
  anims.AddSlider(1, 2, 0.0f, 1.0f, 0);
  Advance(anims, 5);
  auto label = anims._scores.First();
  const float life = label->life, y = label->y;

  // Reset clears fades and slides but leaves labels as they were, neither aged nor moved; new
  // records can still be added afterwards.
  anims.Reset();
  EXPECT_TRUE(anims._clears.IsEmpty());
  EXPECT_TRUE(anims._sliders.IsEmpty());
  ASSERT_EQ(anims._scores.Count(), 1);
  EXPECT_EQ(label->life, life);
  EXPECT_EQ(label->y, y);

  anims.AddPoof(5, 6, 7.0f, 7.0f);
  ASSERT_EQ(anims._clears.Count(), 1);
  EXPECT_EQ(anims._clears.First()->number, 6);
  EXPECT_EQ(anims._scores.Count(), 1);
}
