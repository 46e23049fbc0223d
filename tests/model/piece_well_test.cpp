// The preview ring and the order in which the supply deals and hands out pieces.
#include "model/piece_well.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/fakes.h"

namespace {

// A double with the given pips, so pieces are told apart by their numbers.
TDominoRef Piece(int pips) {
  auto d = std::make_shared<TDomino>();
  d->numbers = {pips, pips};
  return d;
}

// Scripts deals whose pips tell them apart: the n-th deal takes the n-th non-double pair.
class SupplyTest : public ::testing::Test {
 protected:
  // Each scripted deal is a non-double slot followed by plain bonus and stone draws, 15 deals in
  // slot order.
  void SetUp() override {
    BuildPipPairs();
    for (int slot = 0; slot < PipPairCount; ++slot)
      if (PipPairs[slot]->x != PipPairs[slot]->y) random.Push({slot, 0, 0});
  }
  std::array<int, 2> Dealt(int n) const {
    int seen = 0;
    for (int slot = 0; slot < PipPairCount; ++slot) {
      if (PipPairs[slot]->x == PipPairs[slot]->y) continue;
      // The n-th non-double pair in slot order is what the n-th scripted deal yields; past them it
      // returns {0,0}.
      if (seen++ == n) return {PipPairs[slot]->x, PipPairs[slot]->y};
    }
    return {0, 0};
  }
  fakes::ScriptedRandom random;
  fakes::Installed installed{nullptr, nullptr, &random};
};

}  // namespace

// A ring of 3 slots. When full, each Add overwrites the oldest item and advances _first, while
// _length counts every Add (4 here). At(0) is always the oldest item still held.
TEST(TCircularBuffer, HoldsTheNewestItems) {
  auto ring = TCircularBuffer::Create(3);
  EXPECT_EQ(ring->IsEmpty(), 1);
  EXPECT_EQ(ring->_array.size(), 3u);

  TDominoRef a = Piece(1), b = Piece(2), c = Piece(3), d = Piece(4);
  ring->Add(a);
  ring->Add(b);
  EXPECT_EQ(ring->IsEmpty(), 0);
  EXPECT_EQ(ring->At(0), a);
  EXPECT_EQ(ring->At(1), b);

  std::weak_ptr<TDomino> oldest = a;
  a.reset();
  ring->Add(c);
  ring->Add(d);
  EXPECT_EQ(ring->At(0), b);
  EXPECT_EQ(ring->At(1), c);
  EXPECT_EQ(ring->At(2), d);
  EXPECT_TRUE(oldest.expired()) << "the ring still holds a share of the dropped item";
  EXPECT_EQ(ring->_first, 1);
  EXPECT_EQ(ring->_length, 4);
}

// A default ring has no slots, so Add fails with 0 and the ring stays empty.
TEST(TCircularBuffer, RingWithoutSlotsTakesNothing) {
  TCircularBuffer ring;
  EXPECT_EQ(ring.Add(Piece(1)), 0);
  EXPECT_EQ(ring.At(0), nullptr);
  EXPECT_EQ(ring.IsEmpty(), 1);
}

// The constructor deals three pieces (9 draws) into the preview. GetNext hands out the very object
// shown first, keeps no share of it, and deals one more piece (3 draws).
TEST_F(SupplyTest, HandsOutPiecesInTheOrderDealt) {
  RandomPieceWell well;
  EXPECT_EQ(random.requests.size(), 9u) << "three deals of three draws each";
  EXPECT_EQ(well.PreviewLength(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(well.PreviewPiece(i)->numbers, Dealt(i)) << i;

  for (int k = 0; k < 8; ++k) {
    TDominoRef shown = well.PreviewPiece(0);
    TDominoRef next = well.GetNext();
    EXPECT_EQ(next, shown) << "GetNext " << k << " hands out a copy";
    EXPECT_EQ(next->numbers, Dealt(k)) << k;
    EXPECT_EQ(next->angle, 0);
    shown.reset();
    EXPECT_EQ(next.use_count(), 1) << "the queue kept a share of the piece handed out";
    EXPECT_EQ(random.requests.size(), 9u + 3u * static_cast<size_t>(k + 1));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(well.PreviewPiece(i)->numbers, Dealt(k + 1 + i));
  }
  EXPECT_EQ(well.IsEmpty(), 0);
  EXPECT_EQ(well.Count(), 0);
}

// Count stays 0 and IsEmpty stays 0 however many pieces go out. Each piece handed out is a
// distinct object, and the ring has seen 3 + 50 = 53 adds with the oldest held at 50.
TEST_F(SupplyTest, NeverEmptyAndCountsNothing) {
  RandomPieceWell well;
  EXPECT_EQ(well.IsEmpty(), 0);
  EXPECT_EQ(well.Count(), 0);
  std::vector<TDominoRef> handed;
  // Past the end of the script the deals come from the seeded fallback.
  for (int k = 0; k < 50; ++k) handed.push_back(well.GetNext());
  for (size_t i = 0; i < handed.size(); ++i)
    for (size_t j = i + 1; j < handed.size(); ++j) EXPECT_NE(handed[i], handed[j]);
  EXPECT_EQ(well.IsEmpty(), 0);
  EXPECT_EQ(well.Count(), 0);
  EXPECT_EQ(well._next->_length, 53);
  EXPECT_EQ(well._next->_first, 50);
}
