// The player's saved progress: coins, the stock of the two skill items, the eight best distances,
// the first-run flag and six tutorial flags. Read from the save store on first use (again after
// release, or on reload); every change is written back before the call returns.
#pragma once

#include <array>
#include <functional>
#include <string>

class GameData {
public:
    static GameData* getInstance();
    // Reads every field from the store again (a test that wrote the store behind its back).
    void reload();
    // Drops the record; the next getInstance reads it from the store afresh (the runtime does it
    // when it closes the store).
    static void release();

    void readMoneyNum();
    void readPropNum();
    void readLengthRank();
    void readTeachbool();
    void readIsFirst();

    int getMoneyNum() const { return moneyNum_; }
    // Adds delta (negative spends) and writes "z_moneynum".
    void saveMoneyNum(int delta);

    int getPropNum(int index) const { return propNum_[index]; }
    // Adds delta to the stock of skill item `index` and writes "propnum<index>".
    void savePropNum(int index, int delta);
    // A purchase: spends `price` and adds one item, as one write (both land or neither).
    void buyProp(int index, int price);

    int getLengthRank(int index) const { return lengthRank_[index]; }
    // Enters a distance into the ranking and writes all eight "rank<i>" keys, as one write. A
    // distance that makes the board takes `replay` (the run's replay file, or "") to its row; the
    // rows below move down with theirs, and the replay of a run that falls off the board goes. The
    // "rankreplay<i>" entries that change are written in the same write.
    void saveLengthRank(int value, const std::string& replay = {});
    // Banks a finished run: adds its coins and enters its distance (with its replay), as one write.
    void saveRun(int coins, int distance, const std::string& replay = {});
    // Insertion sort into non-increasing order; equal values keep their order.
    static void sort(int* values, int count);
    // The replay of ranked run `index` (a replay file holding that one run, game/app/ReplayFormat.h),
    // or "" when the run has none. Replays move with the ranking: a run that falls off the board
    // loses its replay. Each is checked when the ranking is read (it must decode and end at its
    // row's distance); one that does not is set aside with one line and the row keeps its distance.
    std::string getRankReplay(int index) const;

    bool getIsFirst() const { return isFirst_; }
    void saveIsFirst(bool value);

    bool getTeachbool(int index) const { return teach_[index]; }
    void saveTeachbool(int index);

    // Everything of the record a run reads: a replay starts its run from it.
    struct Snapshot {
        int money = 0;
        std::array<int, 2> props{};
        std::array<int, 8> ranking{};
        std::array<bool, 6> teach{};
        bool isFirst = false;
    };
    Snapshot snapshot() const;
    // A replay plays back: the record becomes `from` in memory and no change is written to the
    // store again (until the record is released with the store).
    void beginPlayback(const Snapshot& from);
    bool playingBack() const { return detached_; }

private:
    GameData() = default;
    void writeRanking();
    // `write` inside one store transaction; only in memory while a replay plays back.
    void transaction(const std::function<void()>& write);
    bool detached_ = false;

    std::array<int, 2> propNum_{};
    std::array<bool, 6> teach_{};
    int moneyNum_ = 0;
    std::array<int, 8> lengthRank_{};
    std::array<std::string, 8> rankReplay_;  // beside lengthRank_, "" for none
    bool isFirst_ = false;
};
