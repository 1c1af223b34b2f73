#pragma once
#include <algorithm>
#include <vector>

namespace varko::multiplayer {

// Unowned listeners without duplicates, in the order added. Deliveries go over a copy, so a listener
// may add or remove listeners, itself included, while it is being notified.
template <class Listener>
class ListenerList {
public:
    void add(Listener* listener) {
        if (listener != nullptr && std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end()) {
            _listeners.push_back(listener);
        }
    }
    void remove(Listener* listener) {
        const auto it = std::find(_listeners.begin(), _listeners.end(), listener);
        if (it != _listeners.end()) _listeners.erase(it);
    }
    void clear() { _listeners.clear(); }
    std::vector<Listener*> copy() const { return _listeners; }
    std::size_t size() const { return _listeners.size(); }

private:
    std::vector<Listener*> _listeners;
};

}  // namespace varko::multiplayer
