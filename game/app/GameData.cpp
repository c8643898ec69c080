#include "game/app/GameData.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/base/Log.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/ReplayFormat.h"

namespace {

eng::KeyValueStore& store() {
    return eng::KeyValueStore::get();
}

std::string key(const char* prefix, int index) {
    return prefix + std::to_string(index);
}

std::unique_ptr<GameData>& instance() {
    static std::unique_ptr<GameData> data;
    return data;
}

}  // namespace

GameData* GameData::getInstance() {
    std::unique_ptr<GameData>& data = instance();
    if (!data) {
        data.reset(new GameData());
        data->reload();
    }
    return data.get();
}

void GameData::release() {
    instance().reset();
}

void GameData::reload() {
    readMoneyNum();
    readPropNum();
    readLengthRank();
    readIsFirst();
    readTeachbool();
}

void GameData::readMoneyNum() {
    moneyNum_ = store().getInteger("z_moneynum", 0);
}

void GameData::readPropNum() {
    // A missing key counts as 3, so a new save starts with three of each item.
    for (int i = 0; i < 2; ++i) propNum_[i] = store().getInteger(key("propnum", i), 3);
}

void GameData::readLengthRank() {
    std::array<int, 8> inFile{};
    for (int i = 0; i < 8; ++i) inFile[i] = store().getInteger(key("rank", i), 0);
    lengthRank_ = inFile;
    // A file edited by hand may hold them out of order: the board and the next entry need them
    // sorted. The file keeps its order until the next distance is entered.
    sort(lengthRank_.data(), 8);

    // Each stored replay must be a replay file of one run that ended at a distance on the board.
    // It goes to the first row of that distance without one, so that a ranking re-sorted (or moved
    // by a game that kept no replays) keeps the replays of the runs still on it.
    rankReplay_ = {};
    for (int slot = 0; slot < 8; ++slot) {
        std::string bytes = store().getBytes(key("rankreplay", slot));
        if (bytes.empty()) continue;
        std::string problem;
        std::optional<replay::File> file = replay::decode(bytes, problem);
        if (file && file->runs.size() != 1)
            problem = "it holds " + std::to_string(file->runs.size()) + " runs";
        int row = -1;
        if (problem.empty()) {
            const int distance = file->runs[0].distance;
            bool onBoard = false;
            for (int i = 0; i < 8 && row < 0; ++i) {
                onBoard = onBoard || lengthRank_[i] == distance;
                if (lengthRank_[i] == distance && rankReplay_[i].empty()) row = i;
            }
            if (row < 0 && onBoard)
                problem =
                    "every run of " + std::to_string(distance) + " on the ranking has its replay already";
            else if (row < 0)
                problem = "its run (" + std::to_string(distance) + ") is not on the ranking (row " +
                          std::to_string(slot + 1) + " holds " + std::to_string(inFile[slot]) + ")";
        }
        if (!problem.empty()) {
            // Left in the file as it is (until the ranking next changes), never played.
            eng::log::problem(store().path(), "the replay of ranked run " + std::to_string(slot + 1) +
                                                  " is set aside: " + problem);
            continue;
        }
        rankReplay_[row] = std::move(bytes);
    }
}

void GameData::readTeachbool() {
    for (int i = 0; i < 6; ++i) teach_[i] = store().getBool(key("teach", i), false);
}

void GameData::readIsFirst() {
    isFirst_ = store().getBool("z_isfirst", false);
}

void GameData::saveMoneyNum(int delta) {
    moneyNum_ += delta;
    if (!detached_) store().setInteger("z_moneynum", moneyNum_);
}

void GameData::savePropNum(int index, int delta) {
    propNum_[index] += delta;
    if (!detached_) store().setInteger(key("propnum", index), propNum_[index]);
}

void GameData::buyProp(int index, int price) {
    transaction([&] {
        saveMoneyNum(-price);
        savePropNum(index, 1);
    });
}

void GameData::sort(int* values, int count) {
    for (int i = 1; i < count; ++i) {
        int v = values[i];
        int j = i;
        // The strict comparison leaves equal values in place; 5, 3, 8 becomes 8, 5, 3.
        while (j > 0 && values[j - 1] < v) {
            values[j] = values[j - 1];
            --j;
        }
        values[j] = v;
    }
}

void GameData::writeRanking() {
    if (detached_) return;
    for (int i = 0; i < 8; ++i) store().setInteger(key("rank", i), lengthRank_[i]);
    // Only the replays that changed row are written: each is a few kilobytes.
    for (int i = 0; i < 8; ++i)
        if (store().getBytes(key("rankreplay", i)) != rankReplay_[i])
            store().setBytes(key("rankreplay", i), rankReplay_[i]);
}

void GameData::saveLengthRank(int value, const std::string& replay) {
    // The row a stable sort of the nine puts it on: below every equal distance.
    int row = 0;
    while (row < 8 && lengthRank_[row] >= value) ++row;
    for (int i = 7; i > row; --i) {
        lengthRank_[i] = lengthRank_[i - 1];
        rankReplay_[i] = std::move(rankReplay_[i - 1]);
    }
    if (row < 8) {
        lengthRank_[row] = value;
        rankReplay_[row] = replay;
    }
    transaction([&] { writeRanking(); });
}

void GameData::saveRun(int coins, int distance, const std::string& replay) {
    transaction([&] {
        saveMoneyNum(coins);
        saveLengthRank(distance, replay);
    });
}

void GameData::saveIsFirst(bool value) {
    isFirst_ = value;
    if (!detached_) store().setBool("z_isfirst", value);
}

void GameData::saveTeachbool(int index) {
    teach_[index] = true;
    if (!detached_) store().setBool(key("teach", index), true);
}

void GameData::transaction(const std::function<void()>& write) {
    if (detached_)
        write();
    else
        store().transaction(write);
}

std::string GameData::getRankReplay(int index) const {
    return index >= 0 && index < 8 ? rankReplay_[index] : std::string();
}

GameData::Snapshot GameData::snapshot() const {
    return {moneyNum_, propNum_, lengthRank_, teach_, isFirst_};
}

void GameData::beginPlayback(const Snapshot& from) {
    detached_ = true;
    moneyNum_ = from.money;
    propNum_ = from.props;
    lengthRank_ = from.ranking;
    teach_ = from.teach;
    isFirst_ = from.isFirst;
}
