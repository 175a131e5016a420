// The player record: currencies, parts, planets, stocks, research and quests, and its save.
#pragma once

#include "core/IntMap.h"
#include "core/SaveSlot.h"
#include "data/QuestType.h"
#include "data/TableFile.h"
#include "player/MyInfo.h"
#include "player/MyLab.h"
#include "player/MyPlanet.h"
#include "player/MyQuest.h"

#include <cstdint>
#include <memory>
#include <string>

class QuestData;

// One per process (Singleton<MyInfoData>). Screens change the records in place; which records
// exist is decided by the save alone, so the dictionaries are read-only from outside.
class MyInfoData {
public:
    // Where the last readMyInfo found the record.
    using Source = SaveSlot::Source;
    // Posted (no object) when a save of the record fails after the last one that landed, so that
    // the screen on show can tell the player; the next failures of the same run stay quiet.
    static constexpr const char* kSaveFailedNotification = SaveSlot::kSaveFailedNotification;

    // ---- currencies: callers check the balance and save afterwards. The sums stop at
    // Amount::kMax instead of overflowing, so a huge balance can still be saved and read back.
    void addCoin(int64_t delta);
    void addStar(int64_t delta);

    // ---- planets and minerals. A planet or mineral the record does not hold reads as 0 and is
    // left alone on a write (logged once per kind).
    MyPlanet* getPlanetInfo(int planet);
    const MyPlanet* getPlanetInfo(int planet) const;
    int64_t getAllPlanetMeter() const;
    int64_t getResourceQt(int planet, int id) const;
    void setResourceQt(int planet, int id, int64_t value);
    // On the current planet.
    void addResourceQt(int id, int64_t amount);
    void addResourceQty(int planet, int id, int n);
    int64_t getAllPlanetResourceQt(int id) const;
    int64_t currentResourceQt(int planet) const;
    int maxResourceID(int planet) const;
    // Pays a quest's price: planet 0 is drained first, then 1, ...; what all planets together
    // lack is forgiven.
    void minusResourceForPlanets(int id, int64_t amount);
    // Spends on the exchange: each planet gives its share of the amount, in whole units, the
    // last planet holding any the rest, so exactly the amount goes (all that is held, if less).
    void minusAllPlanetResource(int id, int64_t amount);

    // ---- levels and research.
    int getFactoryLevel(int planet) const;
    int getCargoLevel(int planet) const;
    int getCurrentFactoryLevel() const { return getFactoryLevel(info.planet); }
    int getCurrentCargoLevel() const { return getCargoLevel(info.planet); }
    void setCurrentFactoryLevel(int level);
    void setCurrentCargoLevel(int level);
    MyLab* getLabData(int id);
    const MyLab* getLabData(int id) const;

    // ---- quests. checkQuest is true when an active quest of that type met its condition in
    // this call. setQuestStatus only sets the status: a claim goes through QuestRules::claim,
    // which pays it and has retireQuest move the chain on.
    bool checkQuest(QuestType::Type type, int64_t value);
    void setQuestStatus(int index, int status);
    // Marks a quest of the board claimed, takes it off the board and puts the next quest of the
    // chain on it (none once the chain is done). False, logged and with nothing changed, for a
    // quest not on the board.
    bool retireQuest(int index);
    int getCurrentQuest() const { return currentQuest_; }

    // ---- persistence, through the record's SaveSlot ("MYINFO", "MYINFO_BAK", "FIRST", "my.dat",
    // the copy "myinfo.copy"). saveMyInfo is true only once the settings store holds the new
    // save; the owned levels go in the same commit when they changed too (SaveSet). The history
    // is not written here: it goes at the background and the exit. On false the record in memory
    // is untouched, the next save tries again, and the first failure after a success posts
    // kSaveFailedNotification.
    // readMyInfo is false (with the reason) only when no text anywhere is a whole save; the record
    // is then left as it was.
    bool saveMyInfo();
    bool readMyInfo(std::string* error = nullptr);
    // Once the level, resource and lab tables are read: a record whose levels are not in them, or
    // whose planets, minerals or researches are not as many, is refused as a damaged save would be,
    // and the launch goes on from the backup, the copy or the starting file.
    bool recheckTables(std::string* error = nullptr);
    Source getReadSource() const;
    // Whether the last save of the record failed (and none has landed since).
    bool isSaveFailing() const { return saveFailing_; }

    // The save text of the record as it stands.
    std::string saveText() const;
    // Takes a whole save text as the record and saves it (the record it replaces becomes the
    // backup). False, with the reason, and nothing changed, when the text is not a whole save or the
    // record was never read; false with the record replaced in memory when only the save failed.
    bool replaceWith(const std::string& text, std::string* why = nullptr);
    // Whether a text is a whole save that readMyInfo would take, and if not the first thing wrong:
    // every line and count, amounts no larger than Amount::kMax, levels that their tables have and
    // as many planets, minerals and researches as the tables (once each table is read), a current
    // quest within the quests, research steps with a next one to count to.
    static bool checkSaveText(const std::string& text, std::string* why = nullptr);

    // The records, in insertion order. The same MyQuest object stands in quests() and, while it
    // is on the board, in activeQuests(), so what is counted on the board is what is saved.
    const IntMap<MyPlanet>& planets() const { return planets_; }
    const IntMap<MyLab>& labs() const { return labs_; }
    const IntMap<MyQuest>& quests() const { return quests_; }
    const IntMap<MyQuest>& activeQuests() const { return activeQuests_; }

    MyInfo info;

private:
    struct Image;

    // Looked up on each use rather than kept: the quest table may be replaced (tools, tests)
    // while the record lives on.
    static QuestData* questData();
    MyResource* findResource(int planet, int id) const;
    void apply(const Image& image);
    void topUpBoard(int maxId);
    void activate(int index);
    SaveSlot& slot();

    IntMap<MyPlanet> planets_;
    IntMap<MyLab> labs_;
    IntMap<MyQuest> quests_;
    IntMap<MyQuest> activeQuests_;
    int currentQuest_ = 0;

    std::unique_ptr<SaveSlot> slot_;
    bool saveFailing_ = false;
    LookupLog missing_;
};
