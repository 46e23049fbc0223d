// The endless piece supply and its preview ring.
#include "model/piece_well.h"

#include <utility>

std::shared_ptr<TCircularBuffer> TCircularBuffer::Create(int capacity) {
  auto ring = std::make_shared<TCircularBuffer>();
  ring->_array.assign(static_cast<size_t>(capacity), nullptr);
  ring->_capacity = capacity;
  return ring;
}

int TCircularBuffer::Add(TDominoRef item) {
  if (_capacity <= 0) return 0;  // a ring without slots takes nothing
  // Reusing the slot releases the oldest item when the ring is full.
  _array[static_cast<size_t>(_length % _capacity)] = std::move(item);
  _length++;
  if (_length - _first > _capacity) _first++;
  return 0;
}

TDominoRef TCircularBuffer::At(int i) const {
  if (_capacity <= 0) return nullptr;
  return _array[static_cast<size_t>((_first + i) % _capacity)];
}

int TCircularBuffer::IsEmpty() const { return _first == _length ? 1 : 0; }

RandomPieceWell::RandomPieceWell()
    : _length(DEFAULT_PREVIEW_LENGTH),
      _next(TCircularBuffer::Create(_length)),
      _dominoFactory(std::make_shared<TDominoFactory>()) {
  InitPopulate();
}

int RandomPieceWell::PreviewLength() { return _length; }

TDominoRef RandomPieceWell::PreviewPiece(int i) { return _next->At(i); }

TDominoRef RandomPieceWell::GetNext() {
  // Read before dealing: the new piece takes the slot of the one handed out.
  TDominoRef piece = _next->At(0);
  _next->Add(_dominoFactory->CreateDomino());
  return piece;
}

// The supply never runs out, and it does not count what it holds.
int RandomPieceWell::IsEmpty() { return 0; }
int RandomPieceWell::Count() { return 0; }

int RandomPieceWell::InitPopulate() {
  int length = _length;
  for (int i = 0; i < length; ++i) _next->Add(_dominoFactory->CreateDomino());
  return 0;
}
