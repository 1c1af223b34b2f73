#pragma once
// Drives the layer's sockets from one per-frame scheduler entry on the engine thread, so every
// socket call and everything it triggers runs there, without locks. It keeps the engine time the
// layer's waits are measured in, so a paused engine waits too. It runs on in the background
// (dk::BackgroundTicks), so a minimised game still answers its peer.
#include <memory>
#include <vector>

namespace varko::multiplayer {

class Connection;

// Something the pump polls once per engine update.
class Pollable {
public:
    virtual ~Pollable() = default;
    // One step at engine time `now` (seconds); false when it needs no more polling.
    virtual bool poll(double now) = 0;
};

class SocketPump {
public:
    // How long a leaving connection may take to send what it still has, in engine seconds.
    static constexpr double kDrainSeconds = 2.0;

    static SocketPump& instance();

    // Polled from the next update on, for as long as it lives and answers true; held weakly. Adding
    // one already there changes nothing.
    void add(const std::weak_ptr<Pollable>& pollable);
    // Kept until what it has queued is sent (or kDrainSeconds have passed, or it ended), then closed.
    void drain(const std::shared_ptr<Connection>& connection);
    double now() const { return _now; }

private:
    struct Draining {
        std::shared_ptr<Connection> connection;
        double deadline;
    };

    SocketPump() = default;
    void install();
    void update(float dt);

    std::vector<std::weak_ptr<Pollable>> _pollables;
    std::vector<Draining> _draining;
    // Reused every update, so polling allocates nothing once they have grown.
    std::vector<std::weak_ptr<Pollable>> _walk;
    std::vector<Pollable*> _finished;
    double _now = 0.0;
};

}  // namespace varko::multiplayer
