// AccountedStore: the settings store with an account, line by line, of every player-record and owned-level commit (and history write) it is asked for and every one that returned.
#pragma once

#include "engine/SettingsStore.h"

#include <functional>
#include <string>

// Tests that cut the game short read the account to know which records the next launch may find:
// the one of the last commit that returned, or one of those asked for since.
class AccountedStore final : public eng::SettingsStore {
public:
    using Say = std::function<void(const std::string& line)>;
    AccountedStore(eng::SettingsStore& store, Say say) : store_(store), say_(std::move(say)) {}

    int getIntegerForKey(const std::string& key, int def) override { return store_.getIntegerForKey(key, def); }
    int64_t getInt64ForKey(const std::string& key, int64_t def) override { return store_.getInt64ForKey(key, def); }
    std::string getStringForKey(const std::string& key, const std::string& def) override {
        return store_.getStringForKey(key, def);
    }
    bool setIntegerForKey(const std::string& key, int value) override { return store_.setIntegerForKey(key, value); }
    bool setInt64ForKey(const std::string& key, int64_t value) override { return store_.setInt64ForKey(key, value); }
    bool setStringForKey(const std::string& key, const std::string& value) override;
    bool setStrings(const std::vector<std::pair<std::string, std::string>>& values) override;

    // The history file is no record of the store's, but the same account holds it to the same
    // rule: its writes are told the same way, under the name HISTORY.
    void tellHistoryWrite(bool returned, const std::string& text);
    // And each write of the outside copy, one line per record it holds, under COPY-<record>: a
    // launch from the copy is held to those.
    void tellCopyWrite(bool returned, const std::string& record, const std::string& text);

private:
    void tell(const char* what, const std::vector<std::pair<std::string, std::string>>& values);

    eng::SettingsStore& store_;
    Say say_;
};
