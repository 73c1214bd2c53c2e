#pragma once
// The online session as the boards' money paths see it: the running shared
// game's coin and token events go to the server and move the totals.

#include "chips/services.h"
#include "online/online_client.h"

namespace orvex::online {

class SessionMoney final : public chips::OnlineMoney {
  public:
    explicit SessionMoney(OnlineClient& client) : client_(client) {}

    bool OnlineGameRunning() const override { return client_.Session.OnlineGameRunning != 0; }
    int32_t OnlineMode() const override { return client_.Session.OnlineMode; }
    bool ChallengeActive() const override { return client_.Session.ChallengeActive != 0; }
    int32_t ChallengeMode() const override { return client_.Session.ChallengeMode; }
    void SendCoinIn(int32_t pence) override { client_.SendCoinIn(pence); }
    void SendCoinOut(int32_t pence) override { client_.SendCoinOut(pence); }
    void SendTokenIn(int32_t pence) override { client_.SendTokenIn(pence); }
    void SendTokenOut(int32_t pence) override { client_.SendTokenOut(pence); }
    void SendDataCaptureMessage(std::string_view text) override {
        client_.SendDataCaptureMessage(text);
    }
    void AddToRunningTotal(int32_t pence) override {
        client_.RunningTotal.units += static_cast<int64_t>(pence) * 100;
    }

  private:
    OnlineClient& client_;
};

}  // namespace orvex::online
