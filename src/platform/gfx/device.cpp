#include "platform/gfx/device.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/gfx/gfx_error.h"

namespace orvex::platform::gfx {

StateBlock::StateBlock() {
    render[RS::FillMode] = 3;
    render[RS::ShadeMode] = 2;
    render[RS::ZWriteEnable] = 1;
    render[RS::LastPixel] = 1;
    render[RS::SrcBlend] = Blend::One;
    render[RS::DestBlend] = Blend::Zero;
    render[RS::CullMode] = Cull::CCW;
    render[RS::ZFunc] = Cmp::LessEqual;
    render[RS::AlphaFunc] = Cmp::Always;
    render[RS::TextureFactor] = 0xFFFFFFFFu;
    render[RS::Clipping] = 1;
    render[RS::Lighting] = 1;
    render[RS::ColorVertex] = 1;
    render[RS::MultisampleAntialias] = 1;
    render[RS::MultisampleMask] = 0xFFFFFFFFu;
    render[RS::ColorWriteEnable] = 0xF;
    render[RS::BlendOp] = BlendOp::Add;
    for (uint32_t s = 0; s < TSS::Stages; ++s) {
        auto& st = stage[s];
        st[TSS::ColorOp] = s == 0 ? TexOp::Modulate : TexOp::Disable;
        st[TSS::ColorArg1] = TA::Texture;
        st[TSS::ColorArg2] = TA::Current;
        st[TSS::AlphaOp] = s == 0 ? TexOp::SelectArg1 : TexOp::Disable;
        st[TSS::AlphaArg1] = TA::Texture;
        st[TSS::AlphaArg2] = TA::Current;
        st[TSS::TexCoordIndex] = s;
        st[TSS::AddressU] = TexAddress::Wrap;
        st[TSS::AddressV] = TexAddress::Wrap;
        st[TSS::AddressW] = TexAddress::Wrap;
        st[TSS::MagFilter] = TexFilter::Point;
        st[TSS::MinFilter] = TexFilter::Point;
        st[TSS::MipFilter] = TexFilter::None;
        st[TSS::MaxAnisotropy] = 1;
    }
}

namespace {

uint64_t Mix(uint64_t v) {
    v ^= v >> 30;
    v *= 0xBF58476D1CE4E5B9ull;
    v ^= v >> 27;
    v *= 0x94D049BB133111EBull;
    return v ^ (v >> 31);
}

// What one state slot holding `value` adds to the state key.
uint64_t SlotKey(uint64_t slot, uint64_t value) {
    return Mix(Mix(slot + 1) ^ value);
}

// Slots of the state key: render states, then texture-stage states, then
// the stages' textures, then the vertex format.
constexpr uint64_t kStageSlots = RS::Count;
constexpr uint64_t kTextureSlots = kStageSlots + uint64_t(TSS::Stages) * TSS::Count;
constexpr uint64_t kFvfSlot = kTextureSlots + TSS::Stages;

uint64_t StageSlot(uint32_t stage, uint32_t type) {
    return kStageSlots + uint64_t(stage) * TSS::Count + type;
}

uint64_t Serial(const TexturePtr& t) {
    return t ? t->Serial() : 0;
}

PixelRect Unite(const PixelRect& a, const PixelRect& b) {
    if (a.Right <= a.Left || a.Bottom <= a.Top) return b;
    if (b.Right <= b.Left || b.Bottom <= b.Top) return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

bool Meets(const PixelRect& a, const PixelRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Changed boxes share an area while that adds at most this many pixels
// they do not cover; at most kMostAreas areas are drawn on their own.
constexpr int64_t kAreaSlack = 64 * 64;
constexpr size_t kMostAreas = 4;

// The most edits between two frames' pixel calls searched for: past it the
// frames are too unlike for an area to pay.
constexpr int kMostEdits = 512;

// Calls `unmatched(side, index)` for every call of `a` (side 0) or `b`
// (side 1) outside a longest run common to both in order (by key), found by
// the greedy shortest-edit search; false when that takes more than
// kMostEdits edits.
template <class Call, class F>
bool Unmatched(const std::vector<Call>& a, const std::vector<Call>& b, F&& unmatched) {
    // The runs both frames start and end with need no search.
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head].key == b[head].key) ++head;
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail].key == b[b.size() - 1 - tail].key)
        ++tail;
    const int n = int(a.size() - head - tail);
    const int m = int(b.size() - head - tail);
    auto same = [&](int x, int y) { return a[head + size_t(x)].key == b[head + size_t(y)].key; };
    const int most = std::min(n + m, kMostEdits);
    // v[k + offset]: the furthest x reached on diagonal k = x - y.
    const int offset = most + 1;
    std::vector<int> v(size_t(2 * most + 3), 0);
    std::vector<std::vector<int>> trace;
    int edits = -1;
    for (int d = 0; d <= most && edits < 0; ++d) {
        trace.push_back(v);
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && v[size_t(k - 1 + offset)] < v[size_t(k + 1 + offset)]))
                        ? v[size_t(k + 1 + offset)]
                        : v[size_t(k - 1 + offset)] + 1;
            int y = x - k;
            while (x < n && y < m && same(x, y)) ++x, ++y;
            v[size_t(k + offset)] = x;
            if (x >= n && y >= m) {
                edits = d;
                break;
            }
        }
    }
    if (edits < 0) return false;
    // Back from the end: each step of d took one call of `a` away (a
    // deletion) or one of `b` in (an insertion).
    int x = n, y = m;
    for (int d = edits; d > 0; --d) {
        const std::vector<int>& w = trace[size_t(d)];
        const int k = x - y;
        const int prevK =
            (k == -d || (k != d && w[size_t(k - 1 + offset)] < w[size_t(k + 1 + offset)])) ? k + 1
                                                                                           : k - 1;
        const int prevX = w[size_t(prevK + offset)];
        const int prevY = prevX - prevK;
        if (prevK == k + 1)
            unmatched(1, head + size_t(prevY));
        else
            unmatched(0, head + size_t(prevX));
        x = prevX;
        y = prevY;
    }
    return true;
}

// The boxes of the texels whose alpha is 255, scanned once as the texture
// is made: the screens ask for them at every frame of a fading picture.
std::vector<PixelRect> OpaqueTexelBoxes(const Image& image) {
    std::vector<PixelRect> boxes;
    if (image.pixels.size() != size_t(image.width) * image.height) return boxes;
    bool open = false;
    for (uint32_t y = 0; y < image.height; ++y) {
        const D3DColor* row = image.pixels.data() + size_t(y) * image.width;
        uint32_t first = 0;
        while (first < image.width && (row[first] >> 24) != 0xFF) ++first;
        if (first == image.width) {
            open = false;
            continue;
        }
        uint32_t last = image.width - 1;
        while ((row[last] >> 24) != 0xFF) --last;
        if (!open) boxes.push_back({int32_t(first), int32_t(y), int32_t(last) + 1, int32_t(y)});
        PixelRect& box = boxes.back();
        box.Left = std::min(box.Left, int32_t(first));
        box.Right = std::max(box.Right, int32_t(last) + 1);
        box.Bottom = int32_t(y) + 1;
        open = true;
    }
    // The two neighbours whose union adds the fewest texels become one.
    auto size = [](const PixelRect& r) { return int64_t(r.Right - r.Left) * (r.Bottom - r.Top); };
    constexpr size_t kMostBoxes = 4;
    while (boxes.size() > kMostBoxes) {
        size_t best = 0;
        int64_t bestCost = INT64_MAX;
        for (size_t i = 0; i + 1 < boxes.size(); ++i) {
            const int64_t cost =
                size(Unite(boxes[i], boxes[i + 1])) - size(boxes[i]) - size(boxes[i + 1]);
            if (cost < bestCost) {
                bestCost = cost;
                best = i;
            }
        }
        boxes[best] = Unite(boxes[best], boxes[best + 1]);
        boxes.erase(boxes.begin() + std::ptrdiff_t(best) + 1);
    }
    return boxes;
}

}  // namespace

uint32_t FullMipChain(uint32_t width, uint32_t height) {
    return uint32_t(std::bit_width(std::max(width, height | 1u)));
}

void Device::Clear(uint32_t flags, D3DColor color, float z, uint32_t stencil) {
    if (flags & (ClearFlags::ZBuffer | ClearFlags::Stencil))
        ThrowGfx(Result::InvalidCall, "Clear: the device has no depth or stencil buffer");
    if (flags & ~ClearFlags::Target) ThrowGfx(Result::InvalidCall, "Clear: unknown flags");
    if (flags == 0) return;
    if (logging_) {
        LoggedCall call{LoggedCall::Kind::Clear, flags, color};
        const uint64_t key = Mix(Mix(0xC1EA4ull ^ flags) ^ color);
        call.box = {0, 0, int32_t(params_.BackBufferWidth), int32_t(params_.BackBufferHeight)};
        if (pixelCalls_.empty()) startsWithClear_ = true;
        // A clear fills every pixel whatever the states.
        pixelCalls_.push_back({key, call.box});
        return Log(std::move(call));
    }
    OnClear(flags, color);
}

void Device::LogFrame(bool mustShow) {
    logging_ = true;
    mustShow_ = mustShow;
    log_.clear();
    logVertices_.clear();
    logStart_ = states_;
    logStartTextures_ = textures_;
    logStartFvf_ = fvf_;
    // The frame's picture follows from the states it starts from and its
    // calls: both go into its key, which is compared with the last sent
    // frame's only when a present asks whether it repeats that frame.
    frameKey_.clear();
    for (const TexturePtr& t : logStartTextures_) frameKey_.push_back(t ? t->Serial() : 0);
    frameKey_.push_back(logStartFvf_);
    pixelCalls_.clear();
    startsWithClear_ = false;
    stateKey_ = 0;
    for (uint32_t i = 0; i < RS::Count; ++i) stateKey_ ^= SlotKey(i, states_.render[i]);
    for (uint32_t st = 0; st < TSS::Stages; ++st) {
        for (uint32_t t = 0; t < TSS::Count; ++t)
            stateKey_ ^= SlotKey(StageSlot(st, t), states_.stage[st][t]);
        stateKey_ ^= SlotKey(kTextureSlots + st, Serial(textures_[st]));
    }
    stateKey_ ^= SlotKey(kFvfSlot, fvf_);
}

void Device::Rekey(uint64_t slot, uint64_t from, uint64_t to) {
    if (from != to) stateKey_ ^= SlotKey(slot, from) ^ SlotKey(slot, to);
}

void Device::KeyVertices(std::vector<PixelCall>& calls, const std::vector<TLVertex>& vertices) {
    static_assert(sizeof(TLVertex) % sizeof(uint64_t) == 0);
    for (PixelCall& call : calls) {
        if (call.vertexKeyed) continue;
        call.vertexKeyed = true;
        // Word by word: each step is one-to-one, so vertices that differ in
        // one word never give the same key.
        uint64_t hash = 14695981039346656037ull;
        const size_t words = call.count * sizeof(TLVertex) / sizeof(uint64_t);
        const auto* bytes = reinterpret_cast<const uint8_t*>(vertices.data() + call.first);
        for (size_t i = 0; i < words; ++i) {
            uint64_t word;
            std::memcpy(&word, bytes + i * sizeof(uint64_t), sizeof(word));
            hash = (hash ^ word) * 1099511628211ull;
        }
        call.key = Mix(call.key ^ Mix(hash));
    }
}

void Device::Log(LoggedCall call) {
    const uint64_t serial = call.texture ? call.texture->Serial() : 0;
    const bool draw = call.kind == LoggedCall::Kind::Draw;
    const uint64_t type = draw ? static_cast<uint64_t>(call.type) : 0;
    frameKey_.push_back(static_cast<uint64_t>(call.kind) << 32 | type);
    frameKey_.push_back(uint64_t{call.a} << 32 | call.b);
    frameKey_.push_back(call.c);
    frameKey_.push_back(serial);
    if (draw) frameKey_.push_back(call.first);
    log_.push_back(std::move(call));
}

// The vertices are compared as the bytes they are, a float's sign of zero
// included, so an equal frame draws the same pixels.
bool Device::RepeatsSentFrame() const {
    return frameKey_ == sentKey_ && logVertices_.size() == sentVertices_.size() &&
           std::memcmp(&logStart_, &sentStart_, sizeof(StateBlock)) == 0 &&
           (logVertices_.empty() || std::memcmp(logVertices_.data(), sentVertices_.data(),
                                                logVertices_.size() * sizeof(TLVertex)) == 0);
}

void Device::SendLog(const PixelRect* area) {
    // Back to the frame's start, then every call again, this time to the
    // device itself.
    states_ = logStart_;
    textures_ = logStartTextures_;
    fvf_ = logStartFvf_;
    OnStatesRestored();
    // Replayed calls check and keep their states as logged ones did.
    std::vector<LoggedCall> log;
    log.swap(log_);
    for (const LoggedCall& call : log) {
        switch (call.kind) {
            case LoggedCall::Kind::Clear: Clear(call.a, call.b, 1.0f, 0); break;
            case LoggedCall::Kind::Begin: BeginScene(); break;
            case LoggedCall::Kind::End: EndScene(); break;
            case LoggedCall::Kind::Shader: SetVertexShader(call.a); break;
            case LoggedCall::Kind::Render: SetRenderState(call.a, call.b); break;
            case LoggedCall::Kind::Stage: SetTextureStageState(call.a, call.b, call.c); break;
            case LoggedCall::Kind::Texture: SetTexture(call.a, call.texture); break;
            case LoggedCall::Kind::Draw:
                // A draw wholly outside the area changes nothing drawn.
                if (area != nullptr && !Meets(call.box, *area)) break;
                DrawPrimitiveUP(call.type, call.b, logVertices_.data() + call.first,
                                sizeof(TLVertex));
                break;
        }
    }
    log_.swap(log);
}

std::vector<PixelRect> Device::ChangedAreas() const {
    // Outside the calls one frame lacks, both draw the same calls in the
    // same order from the same clear, so the same pixels.
    if (!sentAny_ || !startsWithClear_) return {};
    auto size = [](const PixelRect& r) { return int64_t(r.Right - r.Left) * (r.Bottom - r.Top); };
    std::vector<PixelRect> areas;
    const bool found = Unmatched(sentPixelCalls_, pixelCalls_, [&](int side, size_t i) {
        const PixelRect& box = (side == 0 ? sentPixelCalls_ : pixelCalls_)[i].box;
        if (box.Right <= box.Left || box.Bottom <= box.Top) return;
        // Changes near each other share an area; far apart ones (a lamp at
        // the top, another at the bottom) keep their own.
        for (PixelRect& area : areas) {
            const PixelRect both = Unite(area, box);
            if (size(both) <= size(area) + size(box) + kAreaSlack) {
                area = both;
                return;
            }
        }
        areas.push_back(box);
    });
    if (!found || areas.empty()) return {};
    if (areas.size() > kMostAreas) {
        PixelRect all{};
        for (const PixelRect& area : areas) all = Unite(all, area);
        areas.assign(1, all);
    }
    // Areas covering most of the buffer save little.
    int64_t total = 0;
    for (const PixelRect& area : areas) total += size(area);
    if (total * 4 > int64_t(params_.BackBufferWidth) * params_.BackBufferHeight * 3) return {};
    return areas;
}

void Device::BeginScene() {
    if (inScene_) ThrowGfx(Result::InvalidCall, "BeginScene inside a scene");
    inScene_ = true;
    if (logging_) return Log({LoggedCall::Kind::Begin});
    OnBeginScene();
}

void Device::EndScene() {
    if (!inScene_) ThrowGfx(Result::InvalidCall, "EndScene outside a scene");
    inScene_ = false;
    if (logging_) return Log({LoggedCall::Kind::End});
    OnEndScene();
}

void Device::Present() {
    lastRepeated_ = false;
    if (logging_) {
        logging_ = false;
        if (sentAny_ && !mustShow_ && !inScene_ && !PresentNeeded() && RepeatsSentFrame()) {
            // What the window shows is what this frame would draw.
            lastRepeated_ = true;
            log_.clear();
            logVertices_.clear();
            return;
        }
        // A frame left inside a scene is not sent: its scene would stay open.
        const bool open = inScene_;
        lastAreas_.clear();
        if (!open && !mustShow_ && !PresentNeeded()) {
            KeyVertices(sentPixelCalls_, sentVertices_);
            KeyVertices(pixelCalls_, logVertices_);
            lastAreas_ = ChangedAreas();
        }
        inScene_ = false;
        bool whole = true;
        if (!lastAreas_.empty() && DrawOnlyArea(lastAreas_.front())) {
            // Each area is drawn from the frame's start with the calls that
            // meet it.
            whole = false;
            for (size_t i = 0; i < lastAreas_.size(); ++i) {
                if (i > 0) DrawOnlyArea(lastAreas_[i]);
                SendLog(&lastAreas_[i]);
            }
        }
        if (whole) {
            lastAreas_.clear();
            SendLog(nullptr);
        }
        log_.clear();
        inScene_ = open;
        sentKey_.swap(frameKey_);
        sentVertices_.swap(logVertices_);
        sentStart_ = logStart_;
        logVertices_.clear();
        sentAny_ = !open;
        sentPixelCalls_.swap(pixelCalls_);
        pixelCalls_.clear();
        OnPresent();
        FrameSent();
        return;
    }
    // A frame drawn without the log leaves a picture no digest describes.
    sentAny_ = false;
    lastAreas_.clear();
    OnPresent();
}

void Device::SetVertexShader(uint32_t fvf) {
    if (fvf != FVF::TLVertex) ThrowGfx(Result::InvalidCall, "only the TLVertex format is offered");
    if (logging_) Rekey(kFvfSlot, fvf_, fvf);
    fvf_ = fvf;
    if (logging_) return Log({LoggedCall::Kind::Shader, fvf});
    OnVertexShader(fvf);
}

void Device::SetRenderState(uint32_t state, uint32_t value) {
    if (state >= RS::Count) ThrowGfx(Result::InvalidCall, "render state out of range");
    bool changed = states_.render[state] != value;
    if (logging_) Rekey(state, states_.render[state], value);
    states_.render[state] = value;
    if (logging_) return Log({LoggedCall::Kind::Render, state, value});
    OnRenderState(state, value, changed);
}

void Device::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    if (stage >= TSS::Stages || type >= TSS::Count)
        ThrowGfx(Result::InvalidCall, "texture stage state out of range");
    bool changed = states_.stage[stage][type] != value;
    if (logging_) Rekey(StageSlot(stage, type), states_.stage[stage][type], value);
    states_.stage[stage][type] = value;
    if (logging_) return Log({LoggedCall::Kind::Stage, stage, type, value});
    OnTextureStageState(stage, type, value, changed);
}

void Device::SetTexture(uint32_t stage, TexturePtr texture) {
    if (stage >= TSS::Stages) ThrowGfx(Result::InvalidCall, "texture stage out of range");
    if (texture && texture->Owner() != this)
        ThrowGfx(Result::InvalidCall, "texture belongs to another device");
    bool changed = textures_[stage] != texture;
    if (logging_) Rekey(kTextureSlots + stage, Serial(textures_[stage]), Serial(texture));
    textures_[stage] = texture;
    if (logging_) return Log({LoggedCall::Kind::Texture, stage, 0, 0, std::move(texture)});
    OnTexture(stage, changed);
}

void Device::DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const TLVertex* vertices,
                             uint32_t stride) {
    if (!inScene_) ThrowGfx(Result::InvalidCall, "DrawPrimitiveUP outside a scene");
    if (fvf_ != FVF::TLVertex) ThrowGfx(Result::InvalidCall, "no vertex format set");
    if (type != PrimitiveType::TriangleStrip && type != PrimitiveType::LineList)
        ThrowGfx(Result::InvalidCall, "primitive type not offered");
    if (vertices == nullptr || stride != sizeof(TLVertex) || primitiveCount == 0 ||
        primitiveCount > kMaxPrimitivesPerCall)
        ThrowGfx(Result::InvalidCall, "DrawPrimitiveUP arguments");
    if (logging_) {
        const size_t first = logVertices_.size();
        const size_t count = type == PrimitiveType::LineList ? size_t(primitiveCount) * 2
                                                             : size_t(primitiveCount) + 2;
        logVertices_.insert(logVertices_.end(), vertices, vertices + count);
        LoggedCall call{LoggedCall::Kind::Draw, 0, primitiveCount};
        call.type = type;
        call.first = first;
        // Its pixels lie within its vertices' bounds, widened for lines,
        // edge smoothing and multisampling.
        float left = vertices[0].x, right = left, top = vertices[0].y, bottom = top;
        for (size_t i = 1; i < count; ++i) {
            left = std::min(left, vertices[i].x);
            right = std::max(right, vertices[i].x);
            top = std::min(top, vertices[i].y);
            bottom = std::max(bottom, vertices[i].y);
        }
        const int32_t w = int32_t(params_.BackBufferWidth), h = int32_t(params_.BackBufferHeight);
        auto edge = [](float v, float margin, int32_t hi) {
            return int32_t(std::clamp(std::floor(v + margin), 0.0f, float(hi)));
        };
        if (std::isfinite(left) && std::isfinite(right) && std::isfinite(top) &&
            std::isfinite(bottom))
            call.box = {edge(left, -2.0f, w), edge(top, -2.0f, h), edge(right, 3.0f, w),
                        edge(bottom, 3.0f, h)};
        else
            call.box = {0, 0, w, h};
        const uint64_t key = Mix(0xD4A3ull ^ (uint64_t(type) << 32) ^ primitiveCount);
        pixelCalls_.push_back({key ^ stateKey_, call.box, first, count, false});
        return Log(std::move(call));
    }
    OnDraw(type, primitiveCount, vertices);
}

TexturePtr Device::CreateTextureFromFileEx(const std::string& path, uint32_t width, uint32_t height,
                                           uint32_t mipLevels, uint32_t usage, uint32_t format,
                                           uint32_t pool, uint32_t filter, uint32_t mipFilter,
                                           D3DColor colorKey) {
    std::vector<uint8_t> bytes = ReadPictureFile(path);
    return CreateTexture(bytes, path, width, height, mipLevels, format, filter, colorKey);
}

TexturePtr Device::CreateTextureFromFileInMemoryEx(std::span<const uint8_t> bytes, uint32_t width,
                                                   uint32_t height, uint32_t mipLevels,
                                                   uint32_t usage, uint32_t format, uint32_t pool,
                                                   uint32_t filter, uint32_t mipFilter,
                                                   D3DColor colorKey) {
    return CreateTexture(bytes, "memory", width, height, mipLevels, format, filter, colorKey);
}

TexturePtr Device::CreateTexture(std::span<const uint8_t> bytes, const std::string& source,
                                 uint32_t width, uint32_t height, uint32_t mipLevels,
                                 uint32_t format, uint32_t filter, D3DColor colorKey) {
    Image image = MakeTextureImage(bytes, width, height, filter, colorKey);
    if (format == Format::X8R8G8B8)
        for (D3DColor& p : image.pixels) p |= 0xFF000000u;
    uint32_t full = FullMipChain(image.width, image.height);
    uint32_t levels =
        (mipLevels == 0 || mipLevels == kD3DXDefault) ? full : std::min(mipLevels, full);
    std::vector<PixelRect> opaque = OpaqueTexelBoxes(image);
    TexturePtr texture = OnCreateTexture(std::move(image), levels, source);
    if (texture) {
        texture->serial_ = ++nextTextureSerial_;
        texture->opaqueTexels_ = std::move(opaque);
    }
    return texture;
}

TexturePtr Device::CreateTextureFromImage(Image image, const std::string& source) {
    const uint32_t levels = FullMipChain(image.width, image.height);
    std::vector<PixelRect> opaque = OpaqueTexelBoxes(image);
    TexturePtr texture = OnCreateTexture(std::move(image), levels, source);
    if (texture) {
        texture->serial_ = ++nextTextureSerial_;
        texture->opaqueTexels_ = std::move(opaque);
    }
    return texture;
}

uint32_t Device::GetRenderState(uint32_t state) const {
    if (state >= RS::Count) ThrowGfx(Result::InvalidCall, "render state out of range");
    return states_.render[state];
}

uint32_t Device::GetTextureStageState(uint32_t stage, uint32_t type) const {
    if (stage >= TSS::Stages || type >= TSS::Count)
        ThrowGfx(Result::InvalidCall, "texture stage state out of range");
    return states_.stage[stage][type];
}

const TexturePtr& Device::GetTexture(uint32_t stage) const {
    if (stage >= TSS::Stages) ThrowGfx(Result::InvalidCall, "texture stage out of range");
    return textures_[stage];
}

void Direct3D::CheckCreateArguments(DeviceType type, uint32_t behaviorFlags,
                                    const PresentParameters& params) {
    if (type != DeviceType::HAL && type != DeviceType::REF && type != DeviceType::SW)
        ThrowGfx(Result::InvalidCall, "unknown device type");
    uint32_t processing = behaviorFlags & (CreateFlags::SoftwareVertexProcessing |
                                           CreateFlags::HardwareVertexProcessing |
                                           CreateFlags::MixedVertexProcessing);
    if (!std::has_single_bit(processing))
        ThrowGfx(Result::InvalidCall, "exactly one vertex processing choice is needed");
    if (params.MultiSampleType > 16) ThrowGfx(Result::InvalidCall, "unknown multisample type");
    if (params.EnableAutoDepthStencil != 0)
        ThrowGfx(Result::InvalidCall, "depth buffers are not offered");
}

}  // namespace orvex::platform::gfx
