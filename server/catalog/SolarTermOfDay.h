#pragma once
// The solar term in force on a day, from our own astronomy; shared by the board and the guides.

namespace tavemo::server {

// The id (1 = 立春 … 24 = 大寒) of the latest term begun on or before the day of that Julian day
// number. Remembered per day, safe from any thread.
int solarTermOfDay(int dayNumber);

}  // namespace tavemo::server
