/*
 * Keeps the one non-owning flow pointer that scene changes go through.
 */
#include "game/app/GameFlow.h"

namespace {
GameFlow* g_flow = nullptr;  // non-owning
}  // namespace

void GameFlow::set(GameFlow* flow) {
    g_flow = flow;
}

GameFlow* GameFlow::get() {
    return g_flow;
}
