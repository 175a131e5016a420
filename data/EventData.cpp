// The on/off switches and durations of the five random events, built in code and never saved.
#include "data/EventData.h"

#include "engine/Log.h"

#include <string>

EventData::EventData() {
    const float durations[] = {60, 1800, 10, 10, 30};
    for (int id = 0; id < 5; ++id) {
        eng::RefPtr<Event> event(new Event);
        event->id = id;
        event->duration = durations[id];
        events_.set(id, event);
    }
}

Event* EventData::getEvent(int id) const {
    if (Event* event = events_.get(id)) return event;
    missing_.miss("event " + std::to_string(id) + " does not exist");
    return nullptr;
}

void EventData::setEvent(int id, bool on) {
    Event* event = getEvent(id);
    if (!event) return;
    if (on && event->running) return;
    event->elapsed = 0;
    event->running = on;
    if (on) eng::traceLine(">>>>>start event : %d", id);
}
