// The endless piece supply and the ring that holds its preview.
#pragma once

#include <memory>
#include <vector>

#include "model/domino.h"

// Fixed slots holding the items added most recently; adding to a full ring drops the oldest.
class TCircularBuffer {
 public:
  std::vector<TDominoRef> _array;
  int _first = 0;   // number of the oldest item held, which is also how many were dropped
  int _length = 0;  // items added so far; counts on past the capacity
  int _capacity = 0;

  static std::shared_ptr<TCircularBuffer> Create(int capacity);
  int Add(TDominoRef item);
  TDominoRef At(int i) const;
  int IsEmpty() const;
};

class IPieceWell {
 public:
  virtual ~IPieceWell() = default;
  virtual int PreviewLength() = 0;
  virtual TDominoRef PreviewPiece(int i) = 0;
  virtual TDominoRef GetNext() = 0;
  virtual int IsEmpty() = 0;
  virtual int Count() = 0;
};

class RandomPieceWell : public IPieceWell {
 public:
  static constexpr int DEFAULT_PREVIEW_LENGTH = 3;

  int _length;
  std::shared_ptr<TCircularBuffer> _next;
  std::shared_ptr<TDominoFactory> _dominoFactory;

  RandomPieceWell();
  int PreviewLength() override;
  TDominoRef PreviewPiece(int i) override;
  TDominoRef GetNext() override;
  int IsEmpty() override;
  int Count() override;
  int InitPopulate();
};
