#include "game/app/GameData.h"

#include <memory>
#include <string>

#include "engine/store/KeyValueStore.h"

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
    for (int i = 0; i < 2; ++i) propNum_[i] = store().getInteger(key("propnum", i), 3);
}

void GameData::readLengthRank() {
    for (int i = 0; i < 8; ++i) lengthRank_[i] = store().getInteger(key("rank", i), 0);
    // A file edited by hand may hold them out of order: the board and the next entry need them
    // sorted. The file keeps its order until the next distance is entered.
    sort(lengthRank_.data(), 8);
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
}

void GameData::saveLengthRank(int value) {
    int all[9];
    for (int i = 0; i < 8; ++i) all[i] = lengthRank_[i];
    all[8] = value;
    sort(all, 9);
    for (int i = 0; i < 8; ++i) lengthRank_[i] = all[i];
    transaction([&] { writeRanking(); });
}

void GameData::saveRun(int coins, int distance) {
    transaction([&] {
        saveMoneyNum(coins);
        saveLengthRank(distance);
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
    (void)index;
    return {};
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
