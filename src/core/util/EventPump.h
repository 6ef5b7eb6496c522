#pragma once

namespace harbex {

// Gives the message loop a turn during long work, so the windows stay alive
// (and a click on "Close" is seen) while a job walks a tree or copies files.
class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void yield() = 0;
};

} // namespace harbex
