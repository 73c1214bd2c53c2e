#pragma once
// The online session's state as every online feature reads and writes it.

#include <array>
#include <cstdint>

#include "online/message_buffer.h"

namespace orvex::online {

inline constexpr int32_t kNoneSelected = 255;

struct OnlineSession {
    int32_t LoggedIn = 0;  // 255 once the server accepted the login
    int32_t UserId = 0;
    int32_t SelectedArcadeId = kNoneSelected;
    int32_t SelectedGameId = kNoneSelected;
    std::array<uint8_t, 4> LibraryCheck{};
    uint8_t MiniGamesEnable = 0;
    int32_t OfflineMode = 0;
    int32_t OnlineGameRunning = 0;
    int32_t ChallengeActive = 0;
    uint8_t OnlineMode = 0;
    uint8_t ChallengeMode = 0;
    int32_t ConnectionLost = 0;
    int32_t EndOnlineGameRequest = 0;
    Currency GameWinLoss;
    Currency SessionWinLoss;
    OleDate GameStartTime = 0;
};

}  // namespace orvex::online
