// The on/off switches and durations of the five random events, built in code and never saved.
#pragma once

#include "core/IntMap.h"
#include "data/TableFile.h"

#include "engine/Ref.h"

class Event : public eng::Ref {
public:
    int id = 0;
    bool running = false;
    float elapsed = 0;   // seconds run so far
    float duration = 0;  // seconds
};

class EventData {
public:
    enum Id { Weather = 0, Breakdown = 1, Spaceship = 2, Cube = 3, Hero = 4 };

    // The five events, none running.
    EventData();

    // nullptr (logged) for an id outside 0-4.
    Event* getEvent(int id) const;
    // Switching on an event that already runs changes nothing; otherwise elapsed restarts at 0.
    // Switching on logs ">>>>>start event : %d".
    void setEvent(int id, bool on);

    const IntMap<Event>& events() const { return events_; }

private:
    IntMap<Event> events_;
    LookupLog missing_;
};
