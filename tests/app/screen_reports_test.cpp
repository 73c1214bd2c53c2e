// The front end's screens reported to the server as the window wires them:
// the screens drawn, the client the wiring hands them to, and a TLS peer
// on loopback that records every frame the client sends.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "app/online_wiring.h"
#include "core/common/status_log.h"
#include "frontend/front_end_screens.h"
#include "layoutfiles/game_viewer.h"
#include "online/online_client.h"
#include "platform/gfx/recording_device.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"
#include "render/panel/panel_textures.h"
#include "server/certificate.h"

// Last and narrow: the whole of asio brings the terminal's macros, which
// clash with names of the boards' headers.
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/ssl.hpp>

namespace orvex::test {
namespace {

namespace fs = std::filesystem;
using asio::ip::tcp;

// Accepts one TLS connection and keeps the payload of each frame it reads.
class FrameRecorder {
  public:
    explicit FrameRecorder(const fs::path& folder)
        : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        server::EnsureSelfSignedCertificate(folder / "cert.pem", folder / "key.pem", "127.0.0.1");
        tls_.use_certificate_chain_file((folder / "cert.pem").string());
        tls_.use_private_key_file((folder / "key.pem").string(), asio::ssl::context::pem);
        thread_ = std::thread([this] { Serve(); });
    }
    ~FrameRecorder() {
        // Unblocks an accept that never came; a read ends with the client.
        ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
        thread_.join();
    }
    uint16_t Port() const { return acceptor_.local_endpoint().port(); }
    std::vector<std::vector<uint8_t>> Frames() {
        std::lock_guard lock(mutex_);
        return frames_;
    }

  private:
    void Serve() {
        asio::error_code error;
        asio::ssl::stream<tcp::socket> stream(io_, tls_);
        acceptor_.accept(stream.lowest_layer(), error);
        if (error) return;
        stream.handshake(asio::ssl::stream_base::server, error);
        while (!error) {
            uint8_t length[4];
            asio::read(stream, asio::buffer(length), error);
            if (error) break;
            std::vector<uint8_t> payload(length[0] | length[1] << 8 | length[2] << 16 |
                                         length[3] << 24);
            asio::read(stream, asio::buffer(payload), error);
            if (error) break;
            std::lock_guard lock(mutex_);
            frames_.push_back(std::move(payload));
        }
    }

    asio::io_context io_;
    asio::ssl::context tls_{asio::ssl::context::tls_server};
    tcp::acceptor acceptor_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::vector<uint8_t>> frames_;
};

class NoText final : public frontend::FrontEndText {
  public:
    void RenderText(std::string_view, float, float, uint8_t, uint8_t, platform::gfx::D3DColor,
                    int32_t, float, float, float) override {}
    float TextWidth(std::string_view, float, float) const override { return 0.0f; }
};

TEST(ScreenReports, EachScreenChangeReachesTheServerOnceAndOfflineNothing) {
    const fs::path folder =
        fs::temp_directory_path() / ("orvex-screen-reports-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    {
        FrameRecorder peer(folder);
        platform::SettingsStore settings(folder / "settings.ini");
        settings.SaveSetting("OnlinePort", std::to_string(peer.Port()));
        platform::RecordingMessageBoxes boxes;
        std::string layoutName;
        core::ErrorList errors(layoutName, boxes);
        online::OnlineClient client(settings, boxes, errors, 10914);
        client.Connect("ann", "ann-secret");
        auto pumpUntil = [&](auto done) {
            for (int i = 0; i < 5000 && !done(); ++i) {
                client.Pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return done();
        };
        ASSERT_TRUE(pumpUntil([&] { return !client.ChatLines().empty(); })) << "no connection";
        ASSERT_TRUE(client.Active());

        frontend::FrontEndScreenHooks hooks;
        app::WireScreenReports(hooks, client);
        platform::gfx::RecordingDevice device{1024, 768};
        render::PanelTextures textures{&device};
        NoText text;
        shell::FrontEndState state;
        layoutfiles::GameViewer viewer(folder / "Layouts", folder / "ROMs", boxes);
        frontend::FrontEndScreens screens(device, textures, text, state, viewer, errors, hooks);
        auto show = [&](int32_t screen) {
            state.ScreenState = screen;
            screens.RenderLayoutSelect();
        };
        // Intro, its second frame, title, menu, arcades (twice), a game's
        // information, then a layout loading.
        for (int32_t screen : {5, 5, 0, 1, 7, 7, 10, 255}) show(screen);
        std::vector<std::vector<uint8_t>> expected;
        for (int32_t screen : {5, 0, 1, 7, 10, 255})
            expected.push_back(online::Encode(
                online::ClientMessage{online::client_msg::ScreenState{0, uint8_t(screen)}}));
        ASSERT_TRUE(pumpUntil([&] { return peer.Frames().size() >= expected.size(); }));
        EXPECT_EQ(peer.Frames(), expected);

        // Offline the screens still change, and nothing goes out.
        client.Session.OfflineMode = 1;
        show(1);
        show(2);
        client.Session.OfflineMode = 0;
        show(7);
        expected.push_back(
            online::Encode(online::ClientMessage{online::client_msg::ScreenState{0, 7}}));
        ASSERT_TRUE(pumpUntil([&] { return peer.Frames().size() >= expected.size(); }));
        EXPECT_EQ(peer.Frames(), expected);
        client.Close();
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace orvex::test
