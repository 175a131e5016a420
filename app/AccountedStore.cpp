// AccountedStore: the settings store with an account, line by line, of every player-record and owned-level commit (and history write) it is asked for and every one that returned.
#include "AccountedStore.h"

#include "Monkey.h"

void AccountedStore::tell(const char* what, const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [key, value] : values)
        if (key == "MYINFO" || key == "MYHOLD") say_(std::string("monkey: ") + what + " " + key + " " + Monkey::digest(value));
}

bool AccountedStore::setStringForKey(const std::string& key, const std::string& value) {
    return setStrings({{key, value}});
}

bool AccountedStore::setStrings(const std::vector<std::pair<std::string, std::string>>& values) {
    tell("saving", values);
    const bool stored = store_.setStrings(values);
    if (stored) tell("saved", values);
    return stored;
}

void AccountedStore::tellHistoryWrite(bool returned, const std::string& text) {
    say_(std::string("monkey: ") + (returned ? "saved" : "saving") + " HISTORY " + Monkey::digest(text));
}

void AccountedStore::tellCopyWrite(bool returned, const std::string& record, const std::string& text) {
    say_(std::string("monkey: ") + (returned ? "saved" : "saving") + " COPY-" + record + " " + Monkey::digest(text));
}
