// Doubly linked list of shared objects: append hands back a link, removal goes through it.
#pragma once

#include <list>
#include <memory>
#include <utility>

namespace platform {

template <class T>
class LinkedList {
 public:
  using Item = std::shared_ptr<T>;
  using Link = typename std::list<Item>::iterator;

  Link AddLast(Item item) { return _items.insert(_items.end(), std::move(item)); }
  void Remove(Link link) { _items.erase(link); }
  void Clear() { _items.clear(); }
  int IsEmpty() const { return _items.empty() ? 1 : 0; }
  int Count() const { return static_cast<int>(_items.size()); }
  // Links stay valid across the exchange; they now belong to the other list.
  void Swap(LinkedList& other) { _items.swap(other._items); }

  // The walk has already stepped past an element when it hands it out,
  // so the callback may remove that element through its link.
  template <class F>
  void ForEach(F&& fn) {
    for (auto it = _items.begin(); it != _items.end();) {
      auto current = it++;
      fn(*current);
    }
  }

  typename std::list<Item>::const_iterator begin() const { return _items.begin(); }
  typename std::list<Item>::const_iterator end() const { return _items.end(); }
  const Item& First() const { return _items.front(); }
  const Item& Last() const { return _items.back(); }

 private:
  std::list<Item> _items;
};

}  // namespace platform
