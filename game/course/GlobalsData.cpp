/*
 * Defines the balance tables and the current stage, which the course manager changes during a run.
 */
#include "game/course/GlobalsData.h"

// The first three numbers of each row must add up to 100.
const std::int32_t GlobalsData::LEVEL_DIFFICULTY[kLevelCount][4] = {
    {90, 10, 0, 20},   {85, 15, 0, 40},   {80, 20, 0, 60},   {70, 30, 0, 80},   {60, 40, 0, 100},
    {50, 50, 0, 120},  {40, 60, 0, 140},  {30, 70, 0, 160},  {20, 80, 0, 180},  {20, 70, 10, 200},
    {20, 60, 20, 220}, {20, 50, 30, 240}, {20, 40, 40, 260}, {20, 30, 50, 280}, {20, 20, 60, 300},
    {10, 10, 80, 320}, {0, 10, 90, 340},  {0, 0, 100, 0},
};

const float GlobalsData::_MaxPropTime[6] = {5, 5, 5, 5, 10, 10};

std::int32_t GlobalsData::_curLevel = 0;
