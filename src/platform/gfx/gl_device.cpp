#include "platform/gfx/gl_device.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/gfx_error.h"
#include "platform/gfx/present_area.h"

namespace orvex::platform::gfx {

namespace {

constexpr size_t kBatchVertices = 24576;

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aDiffuse;
layout(location = 2) in vec4 aSpecular;
layout(location = 3) in vec2 aTexCoord;
uniform vec2 uPixelToNdc;
out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vTexCoord;
void main() {
    // Pixel centres lie on integer coordinates, half a pixel before GL's.
    // Row 0 is stored first, as GL stores its lowest row, so edges through
    // pixel centres include the top and left ones (top-left fill rule).
    vec2 ndc = (aPosition.xy + 0.5) * uPixelToNdc - 1.0;
    float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;
    gl_Position = vec4(ndc * w, (aPosition.z * 2.0 - 1.0) * w, w);
    vDiffuse = aDiffuse;
    vSpecular = aSpecular;
    vTexCoord = aTexCoord;
}
)";

// The stage's operations and the alpha function are uniforms of the shader
// that serves any state, and constants of one made for a single state (the
// preamble defines FIXED_STATES and them), whose branches the compiler then
// folds away: a software renderer runs only the operations chosen, the
// same operations in the same order.
const char* const kFragmentShader = R"(
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vTexCoord;
uniform sampler2D uTexture;
#ifdef FIXED_STATES
const ivec3 uColorStage = ivec3(COLOR_STAGE);
const ivec3 uAlphaStage = ivec3(ALPHA_STAGE);
const int uAlphaFunc = ALPHA_FUNC;
#else
uniform ivec3 uColorStage;  // operation, argument 1, argument 2
uniform ivec3 uAlphaStage;
uniform int uAlphaFunc;     // 0 when the alpha test is off
#endif
uniform vec4 uTextureFactor;
uniform int uAlphaRef;
out vec4 fragColor;

vec4 Argument(int arg, vec4 texel) {
    int source = arg & 15;
    vec4 v = vDiffuse;
    if (source == 2) v = texel;
    else if (source == 3) v = uTextureFactor;
    else if (source == 4) v = vSpecular;
    if ((arg & 32) != 0) v = vec4(v.a);
    if ((arg & 16) != 0) v = vec4(1.0) - v;
    return v;
}

vec4 Operate(int op, vec4 a, vec4 b) {
    if (op == 2) return a;
    if (op == 3) return b;
    if (op == 4) return a * b;
    if (op == 5) return clamp(a * b * 2.0, 0.0, 1.0);
    if (op == 6) return clamp(a * b * 4.0, 0.0, 1.0);
    if (op == 7) return clamp(a + b, 0.0, 1.0);
    if (op == 8) return clamp(a + b - 0.5, 0.0, 1.0);
    if (op == 9) return clamp((a + b - 0.5) * 2.0, 0.0, 1.0);
    if (op == 10) return clamp(a - b, 0.0, 1.0);
    return vDiffuse;
}

bool Passes(int a) {
    if (uAlphaFunc == 1) return false;
    if (uAlphaFunc == 2) return a < uAlphaRef;
    if (uAlphaFunc == 3) return a == uAlphaRef;
    if (uAlphaFunc == 4) return a <= uAlphaRef;
    if (uAlphaFunc == 5) return a > uAlphaRef;
    if (uAlphaFunc == 6) return a != uAlphaRef;
    if (uAlphaFunc == 7) return a >= uAlphaRef;
    return true;
}

void main() {
    vec4 texel = texture(uTexture, vTexCoord);
    vec4 colour = Operate(uColorStage.x, Argument(uColorStage.y, texel),
                          Argument(uColorStage.z, texel));
    vec4 alpha = Operate(uAlphaStage.x, Argument(uAlphaStage.y, texel),
                         Argument(uAlphaStage.z, texel));
    vec4 result = vec4(colour.rgb, alpha.a);
    if (uAlphaFunc != 0 && !Passes(int(floor(result.a * 255.0 + 0.5)))) discard;
    fragColor = result;
}
)";

bool IsSoftwareRenderer(const std::string& renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast"})
        if (renderer.find(name) != std::string::npos) return true;
    return false;
}

bool HasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (ext && std::strcmp(ext, name) == 0) return true;
    }
    return false;
}

GLenum BlendFactor(uint32_t blend, bool dest) {
    switch (blend) {
        case Blend::Zero: return GL_ZERO;
        case Blend::One: return GL_ONE;
        case Blend::SrcColor: return GL_SRC_COLOR;
        case Blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case Blend::SrcAlpha: return GL_SRC_ALPHA;
        case Blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        // The back buffer has no alpha channel: its alpha reads as 1.
        case Blend::DestAlpha: return GL_ONE;
        case Blend::InvDestAlpha: return GL_ZERO;
        case Blend::DestColor: return GL_DST_COLOR;
        case Blend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
        case Blend::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
        default: return dest ? GL_ZERO : GL_ONE;
    }
}

GLenum BlendEquation(uint32_t op) {
    switch (op) {
        case BlendOp::Subtract: return GL_FUNC_SUBTRACT;
        case BlendOp::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
        case BlendOp::Min: return GL_MIN;
        case BlendOp::Max: return GL_MAX;
        default: return GL_FUNC_ADD;
    }
}

GLint AddressMode(uint32_t mode) {
    switch (mode) {
        case TexAddress::Mirror: return GL_MIRRORED_REPEAT;
        case TexAddress::Clamp:
        case TexAddress::MirrorOnce: return GL_CLAMP_TO_EDGE;
        case TexAddress::Border: return GL_CLAMP_TO_BORDER;
        default: return GL_REPEAT;
    }
}

// Filters other than none and point sample linearly.
bool Linear(uint32_t filter) {
    return filter != TexFilter::None && filter != TexFilter::Point;
}

GLint MinFilter(uint32_t min, uint32_t mip) {
    bool lin = Linear(min);
    if (mip == TexFilter::None) return lin ? GL_LINEAR : GL_NEAREST;
    if (mip == TexFilter::Point) return lin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    return lin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

void Color4(D3DColor c, float out[4]) {
    out[0] = float((c >> 16) & 0xFF) / 255.0f;
    out[1] = float((c >> 8) & 0xFF) / 255.0f;
    out[2] = float(c & 0xFF) / 255.0f;
    out[3] = float(c >> 24) / 255.0f;
}

GLuint CompileShader(GLenum kind, std::initializer_list<const char*> sources) {
    GLuint shader = glCreateShader(kind);
    std::vector<const char*> parts(sources);
    glShaderSource(shader, GLsizei(parts.size()), parts.data(), nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        glDeleteShader(shader);
        ThrowGfx(Result::NotAvailable, std::string("shader: ") + log);
    }
    return shader;
}

// Starts SDL's video subsystem for as long as the owner lives.
class SdlVideo {
  public:
    SdlVideo() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            ThrowGfx(Result::NotAvailable, std::string("no video system: ") + SDL_GetError());
    }
    ~SdlVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
};

void SetContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// One linked program and where its uniforms are (-1 where the program's
// code holds the value as a constant).
struct GlProgram {
    GLuint name = 0;
    GLint uPixelToNdc = -1, uTexture = -1, uTextureFactor = -1, uAlphaRef = -1;
    GLint uColorStage = -1, uAlphaStage = -1, uAlphaFunc = -1;
};

// Programs made for single states; past this many, states share the one
// that serves any state.
constexpr size_t kMostFixedPrograms = 64;

// Whether the context that made a texture still exists, so a texture that
// outlives its device does not call into a destroyed context.
struct ContextLife {
    bool alive = true;
};

class GlTexture final : public Texture {
  public:
    GlTexture(const Device* owner, uint32_t width, uint32_t height, uint32_t levels, GLuint name,
              std::shared_ptr<ContextLife> life)
        : Texture(owner, width, height, levels), name(name), life_(std::move(life)) {}
    ~GlTexture() override {
        if (life_->alive) glDeleteTextures(1, &name);
    }

    GLuint name;
    bool mipsBuilt = false;

  private:
    std::shared_ptr<ContextLife> life_;
};

}  // namespace

// Everything the device holds in GL, and the window it draws on.
struct GlResources {
    std::unique_ptr<SdlVideo> video;
    SDL_Window* window = nullptr;
    bool ownsWindow = false;
    SDL_GLContext context = nullptr;
    std::shared_ptr<ContextLife> life = std::make_shared<ContextLife>();
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t samples = 0;
    GLuint framebuffer = 0, colour = 0;
    GLuint resolveFramebuffer = 0, resolveColour = 0;
    GLuint vertexShader = 0, vertexArray = 0, vertexBuffer = 0, sampler = 0, white = 0;
    GlProgram anyState;
    // Keyed by the stage's six operation and argument values and the alpha
    // function; a failed one is kept without a name and never tried again.
    std::unordered_map<uint64_t, GlProgram> fixedStates;
    const GlProgram* current = nullptr;  // the program in use; none after PrepareGl
    float maxAnisotropy = 1.0f;
    GlTexture* bound = nullptr;
    // The renderer draws the window into memory of its own and copies it to
    // the display at each swap, so what was drawn stays from one swap to the
    // next. A hardware driver makes no such promise.
    bool keepsWindowBuffer = false;
    // Turns the rows upside down at the viewport, so the panel is drawn onto
    // the window with the very rasterisation it gets in the back buffer.
    PFNGLCLIPCONTROLPROC clipControl = nullptr;

    ~GlResources() {
        if (context) {
            if (window) SDL_GL_MakeCurrent(window, context);
            GLuint names[] = {sampler};
            glDeleteSamplers(1, names);
            glDeleteTextures(1, &white);
            glDeleteBuffers(1, &vertexBuffer);
            glDeleteVertexArrays(1, &vertexArray);
            glDeleteProgram(anyState.name);
            for (const auto& [key, fixed] : fixedStates) glDeleteProgram(fixed.name);
            glDeleteShader(vertexShader);
            GLuint fbs[] = {framebuffer, resolveFramebuffer};
            glDeleteFramebuffers(2, fbs);
            GLuint rbs[] = {colour, resolveColour};
            glDeleteRenderbuffers(2, rbs);
            life->alive = false;
            SDL_GL_DeleteContext(context);
        }
        if (ownsWindow && window) SDL_DestroyWindow(window);
    }

    void MakeContext() {
        SetContextAttributes();
        context = SDL_GL_CreateContext(window);
        if (!context)
            ThrowGfx(Result::NotAvailable,
                     std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
        SDL_GL_MakeCurrent(window, context);
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const std::string name = renderer ? renderer : "";
        keepsWindowBuffer = name.find("llvmpipe") != std::string::npos ||
                            name.find("softpipe") != std::string::npos;
    }

    void MakeFramebuffers() {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        if (samples > uint32_t(maxSamples)) samples = uint32_t(maxSamples);
        if (samples < 2) samples = 0;
        auto makeTarget = [&](GLuint& fb, GLuint& rb, uint32_t count) {
            glGenFramebuffers(1, &fb);
            glGenRenderbuffers(1, &rb);
            glBindRenderbuffer(GL_RENDERBUFFER, rb);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(count), GL_RGB8,
                                             GLsizei(width), GLsizei(height));
            glBindFramebuffer(GL_FRAMEBUFFER, fb);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                ThrowGfx(Result::OutOfVideoMemory, "back buffer cannot be made");
        };
        makeTarget(framebuffer, colour, samples);
        if (samples) makeTarget(resolveFramebuffer, resolveColour, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    GlProgram Link(std::initializer_list<const char*> fragment) {
        const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment);
        GlProgram p;
        p.name = glCreateProgram();
        glAttachShader(p.name, vertexShader);
        glAttachShader(p.name, fs);
        glLinkProgram(p.name);
        glDetachShader(p.name, vertexShader);
        glDetachShader(p.name, fs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(p.name, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(p.name);
            ThrowGfx(Result::NotAvailable, "shader program does not link");
        }
        p.uPixelToNdc = glGetUniformLocation(p.name, "uPixelToNdc");
        p.uTexture = glGetUniformLocation(p.name, "uTexture");
        p.uTextureFactor = glGetUniformLocation(p.name, "uTextureFactor");
        p.uAlphaRef = glGetUniformLocation(p.name, "uAlphaRef");
        p.uColorStage = glGetUniformLocation(p.name, "uColorStage");
        p.uAlphaStage = glGetUniformLocation(p.name, "uAlphaStage");
        p.uAlphaFunc = glGetUniformLocation(p.name, "uAlphaFunc");
        return p;
    }

    // The program for a state: its own, made the first time the state is
    // drawn, or the one that serves any state.
    const GlProgram& ProgramFor(const std::array<uint32_t, 7>& state) {
        uint64_t key = 0;
        for (uint32_t v : state) {
            if (v > 0xFF) return anyState;
            key = key << 8 | v;
        }
        auto found = fixedStates.find(key);
        if (found == fixedStates.end()) {
            if (fixedStates.size() >= kMostFixedPrograms) return anyState;
            char preamble[192];
            std::snprintf(
                preamble, sizeof(preamble),
                "#version 330 core\n#define FIXED_STATES\n#define COLOR_STAGE %u, %u, %u\n"
                "#define ALPHA_STAGE %u, %u, %u\n#define ALPHA_FUNC %u\n",
                state[0], state[1], state[2], state[3], state[4], state[5], state[6]);
            GlProgram made;
            try {
                made = Link({preamble, kFragmentShader});
            } catch (const GfxError&) {
                made = {};
            }
            found = fixedStates.emplace(key, made).first;
        }
        return found->second.name ? found->second : anyState;
    }

    void MakePipeline() {
        vertexShader = CompileShader(GL_VERTEX_SHADER, {kVertexShader});
        anyState = Link({"#version 330 core\n", kFragmentShader});

        glGenVertexArrays(1, &vertexArray);
        glGenBuffers(1, &vertexBuffer);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        constexpr GLsizei stride = sizeof(TLVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(TLVertex, x)));
        // ARGB words are B, G, R, A bytes in memory: GL reads them as BGRA.
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(TLVertex, diffuse)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(TLVertex, specular)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(TLVertex, tu)));

        glGenSamplers(1, &sampler);
        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        const uint32_t opaqueWhite = 0xFFFFFFFFu;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     &opaqueWhite);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        if (HasExtension("GL_EXT_texture_filter_anisotropic") ||
            HasExtension("GL_ARB_texture_filter_anisotropic"))
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
        if (HasExtension("GL_ARB_clip_control"))
            clipControl =
                reinterpret_cast<PFNGLCLIPCONTROLPROC>(SDL_GL_GetProcAddress("glClipControl"));
    }
};

GlDevice::GlDevice(const PresentParameters& params, std::unique_ptr<GlResources> gl)
    : Device(params), gl_(std::move(gl)) {
    batch_.reserve(kBatchVertices);
}

GlDevice::~GlDevice() = default;

void LimitSoftwareRendererThreads() {
    // The renderer wakes all its threads for every frame it draws, one per
    // core by default. The panel's frames are mostly small areas (a lamp, a
    // flickering marquee), where waking eight threads costs more than the
    // drawing; two keep a whole frame within a refresh. Hardware drivers do
    // not read the variable.
    setenv("LP_NUM_THREADS", "2", 0);
}

std::unique_ptr<GlDevice> GlDevice::CreateOnWindow(SDL_Window* window, PresentParameters& params) {
    if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL))
        ThrowGfx(Result::InvalidCall, "the window is not made for OpenGL");
    auto gl = std::make_unique<GlResources>();
    gl->video = std::make_unique<SdlVideo>();
    gl->window = window;
    // Full screen covers the display at its own mode and Present scales the
    // back buffer onto it: a mode switch would leave a virtual display or a
    // desktop without the back buffer's mode showing a corner, or nothing.
    // Without a window manager nobody answers the full-screen request, so the
    // window first covers the display's bounds itself, without a border.
    if (!params.Windowed) {
        if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0)
            ThrowGfx(Result::NotAvailable, "full screen: no back buffer size");
        SDL_Rect bounds{};
        const int display = SDL_GetWindowDisplayIndex(window);
        if (SDL_GetDisplayBounds(display >= 0 ? display : 0, &bounds) == 0) {
            SDL_SetWindowBordered(window, SDL_FALSE);
            SDL_SetWindowPosition(window, bounds.x, bounds.y);
            SDL_SetWindowSize(window, bounds.w, bounds.h);
        }
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            ThrowGfx(Result::NotAvailable, std::string("full screen: ") + SDL_GetError());
    }
    gl->MakeContext();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (params.BackBufferWidth == 0) params.BackBufferWidth = uint32_t(std::max(w, 1));
    if (params.BackBufferHeight == 0) params.BackBufferHeight = uint32_t(std::max(h, 1));
    if (params.BackBufferWidth > kMaxTextureSize || params.BackBufferHeight > kMaxTextureSize)
        ThrowGfx(Result::InvalidCall, "back buffer larger than 8192");
    gl->width = params.BackBufferWidth;
    gl->height = params.BackBufferHeight;
    gl->samples = params.MultiSampleType;
    gl->MakeFramebuffers();
    gl->MakePipeline();
    SDL_GL_SetSwapInterval(1);
    return std::unique_ptr<GlDevice>(new GlDevice(params, std::move(gl)));
}

std::unique_ptr<GlDevice> GlDevice::CreateOffscreen(uint32_t width, uint32_t height,
                                                    uint32_t samples) {
    LimitSoftwareRendererThreads();
    if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize)
        ThrowGfx(Result::InvalidCall, "back buffer size");
    auto gl = std::make_unique<GlResources>();
    gl->video = std::make_unique<SdlVideo>();
    SetContextAttributes();
    gl->window = SDL_CreateWindow("Orvex", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!gl->window)
        ThrowGfx(Result::NotAvailable, std::string("no window for OpenGL: ") + SDL_GetError());
    gl->ownsWindow = true;
    gl->MakeContext();
    gl->width = width;
    gl->height = height;
    gl->samples = samples;
    gl->MakeFramebuffers();
    gl->MakePipeline();
    PresentParameters params;
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.MultiSampleType = gl->samples;
    return std::unique_ptr<GlDevice>(new GlDevice(params, std::move(gl)));
}

SDL_GLContext GlDevice::Context() const {
    return gl_->context;
}

SDL_Window* GlDevice::Window() const {
    return gl_->ownsWindow ? nullptr : gl_->window;
}

void GlDevice::MarkDirty(uint32_t bits) {
    // The batch was built under the old states: send it before they change.
    if (!batch_.empty()) Flush();
    dirty_ |= bits;
}

void GlDevice::PrepareGl() {
    if (glReady_) return;
    const GLsizei bw = GLsizei(gl_->width), bh = GLsizei(gl_->height);
    if (onWindow_) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(windowPanelX_, windowPanelBottom_, bw, bh);
    } else {
        CatchUpBackBuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, gl_->framebuffer);
        glViewport(0, 0, bw, bh);
    }
    SetUpperLeftOrigin(onWindow_);
    gl_->current = nullptr;
    glBindVertexArray(gl_->vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gl_->vertexBuffer);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, gl_->sampler);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    if (drawArea_) {
        // The back buffer keeps its top row first, so its rows are GL's; the
        // window keeps its top row last.
        const PixelRect& a = *drawArea_;
        const GLsizei aw = std::max(a.Right - a.Left, 0), ah = std::max(a.Bottom - a.Top, 0);
        glEnable(GL_SCISSOR_TEST);
        if (onWindow_)
            glScissor(windowPanelX_ + a.Left, windowPanelBottom_ + bh - a.Bottom, aw, ah);
        else
            glScissor(a.Left, a.Top, aw, ah);
    }
    glEnable(GL_DEPTH_CLAMP);
    glFrontFace(GL_CCW);
    gl_->bound = nullptr;
    dirty_ = kAll;
    glReady_ = true;
}

void GlDevice::ApplyStates() {
    const StateBlock& s = States();
    const auto& rs = s.render;
    const auto& st = s.stage[0];
    if (dirty_ & kBlend) {
        if (rs[RS::AlphaBlendEnable]) {
            glEnable(GL_BLEND);
            GLenum src = BlendFactor(rs[RS::SrcBlend], false);
            GLenum dst = BlendFactor(rs[RS::DestBlend], true);
            if (rs[RS::SrcBlend] == Blend::BothSrcAlpha) {
                src = GL_SRC_ALPHA;
                dst = GL_ONE_MINUS_SRC_ALPHA;
            } else if (rs[RS::SrcBlend] == Blend::BothInvSrcAlpha) {
                src = GL_ONE_MINUS_SRC_ALPHA;
                dst = GL_SRC_ALPHA;
            }
            glBlendFunc(src, dst);
            glBlendEquation(BlendEquation(rs[RS::BlendOp]));
        } else {
            glDisable(GL_BLEND);
        }
    }
    if (dirty_ & (kAlphaTest | kCombiner)) {
        const uint32_t func = rs[RS::AlphaTestEnable] ? rs[RS::AlphaFunc] : 0;
        const size_t made = gl_->fixedStates.size();
        const GlProgram& p =
            gl_->ProgramFor({st[TSS::ColorOp], st[TSS::ColorArg1], st[TSS::ColorArg2],
                             st[TSS::AlphaOp], st[TSS::AlphaArg1], st[TSS::AlphaArg2], func});
        counters_.programsMade += gl_->fixedStates.size() - made;
        if (&p != gl_->current) {
            glUseProgram(p.name);
            glUniform1i(p.uTexture, 0);
            glUniform2f(p.uPixelToNdc, 2.0f / float(gl_->width), 2.0f / float(gl_->height));
            gl_->current = &p;
        }
        // Locations of -1 (a constant of the program's code) are ignored.
        glUniform1i(p.uAlphaFunc, GLint(func));
        glUniform1i(p.uAlphaRef, GLint(rs[RS::AlphaRef] & 0xFF));
        glUniform3i(p.uColorStage, GLint(st[TSS::ColorOp]), GLint(st[TSS::ColorArg1]),
                    GLint(st[TSS::ColorArg2]));
        glUniform3i(p.uAlphaStage, GLint(st[TSS::AlphaOp]), GLint(st[TSS::AlphaArg1]),
                    GLint(st[TSS::AlphaArg2]));
        float factor[4];
        Color4(rs[RS::TextureFactor], factor);
        glUniform4fv(p.uTextureFactor, 1, factor);
    }
    if (dirty_ & kSampler) {
        GLuint sm = gl_->sampler;
        glSamplerParameteri(sm, GL_TEXTURE_MAG_FILTER,
                            Linear(st[TSS::MagFilter]) ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(sm, GL_TEXTURE_MIN_FILTER,
                            MinFilter(st[TSS::MinFilter], st[TSS::MipFilter]));
        glSamplerParameteri(sm, GL_TEXTURE_WRAP_S, AddressMode(st[TSS::AddressU]));
        glSamplerParameteri(sm, GL_TEXTURE_WRAP_T, AddressMode(st[TSS::AddressV]));
        float border[4];
        Color4(st[TSS::BorderColor], border);
        glSamplerParameterfv(sm, GL_TEXTURE_BORDER_COLOR, border);
        if (gl_->maxAnisotropy > 1.0f) {
            bool aniso = st[TSS::MagFilter] == TexFilter::Anisotropic ||
                         st[TSS::MinFilter] == TexFilter::Anisotropic;
            float level =
                aniso ? std::clamp(float(st[TSS::MaxAnisotropy]), 1.0f, gl_->maxAnisotropy) : 1.0f;
            glSamplerParameterf(sm, GL_TEXTURE_MAX_ANISOTROPY_EXT, level);
        }
    }
    if (dirty_ & (kTexture | kSampler)) {
        auto* texture = static_cast<GlTexture*>(GetTexture(0).get());
        if (texture != gl_->bound || !texture) {
            glBindTexture(GL_TEXTURE_2D, texture ? texture->name : gl_->white);
            gl_->bound = texture;
            ++counters_.textureBinds;
        }
        // The chain below level 0 is built the first time a mip filter
        // needs it.
        if (texture && !texture->mipsBuilt && texture->LevelCount() > 1 &&
            st[TSS::MipFilter] != TexFilter::None) {
            glGenerateMipmap(GL_TEXTURE_2D);
            texture->mipsBuilt = true;
        }
    }
    if (dirty_ & kRaster) {
        uint32_t cull = rs[RS::CullMode];
        if (cull == Cull::CW || cull == Cull::CCW) {
            glEnable(GL_CULL_FACE);
            // Rows are stored top first, which mirrors the winding on the way
            // to GL, whose front faces are CCW.
            glCullFace(cull == Cull::CCW ? GL_BACK : GL_FRONT);
        } else {
            glDisable(GL_CULL_FACE);
        }
        if (rs[RS::MultisampleAntialias])
            glEnable(GL_MULTISAMPLE);
        else
            glDisable(GL_MULTISAMPLE);
        if (rs[RS::EdgeAntialias])
            glEnable(GL_LINE_SMOOTH);
        else
            glDisable(GL_LINE_SMOOTH);
        uint32_t mask = rs[RS::ColorWriteEnable];
        glColorMask(GLboolean(mask & 4), GLboolean(mask & 2), GLboolean(mask & 1), GL_FALSE);
    }
    dirty_ = 0;
}

void GlDevice::Flush() {
    if (batch_.empty()) return;
    // A fresh store each time, so GL never waits for the previous draw.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch_.size() * sizeof(TLVertex)), batch_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(batchIsLines_ ? GL_LINES : GL_TRIANGLES, 0, GLsizei(batch_.size()));
    ++counters_.glDraws;
    batch_.clear();
}

void GlDevice::OnDraw(PrimitiveType type, uint32_t primitiveCount, const TLVertex* vertices) {
    ++counters_.drawCalls;
    bool lines = type == PrimitiveType::LineList;
    size_t needed = lines ? size_t(primitiveCount) * 2 : size_t(primitiveCount) * 3;
    if (!batch_.empty() && (lines != batchIsLines_ || batch_.size() + needed > kBatchVertices))
        Flush();
    PrepareGl();
    if (dirty_) ApplyStates();
    batchIsLines_ = lines;
    for (size_t done = 0; done < needed;) {
        // A call larger than the batch is sent in pieces of whole primitives.
        if (batch_.size() + (lines ? 2 : 3) > kBatchVertices) Flush();
        if (lines) {
            batch_.push_back(vertices[done]);
            batch_.push_back(vertices[done + 1]);
            done += 2;
        } else {
            // Strip triangle k is (k, k+1, k+2), every second one reversed so
            // that all keep the strip's winding for culling.
            size_t k = done / 3;
            bool odd = k & 1;
            batch_.push_back(vertices[odd ? k + 1 : k]);
            batch_.push_back(vertices[odd ? k : k + 1]);
            batch_.push_back(vertices[k + 2]);
            done += 3;
        }
    }
}

void GlDevice::OnRenderState(uint32_t state, uint32_t value, bool changed) {
    if (!changed) return;
    switch (state) {
        case RS::AlphaBlendEnable:
        case RS::SrcBlend:
        case RS::DestBlend:
        case RS::BlendOp: MarkDirty(kBlend); break;
        case RS::AlphaTestEnable:
        case RS::AlphaRef:
        case RS::AlphaFunc: MarkDirty(kAlphaTest); break;
        case RS::TextureFactor: MarkDirty(kCombiner); break;
        case RS::CullMode:
        case RS::MultisampleAntialias:
        case RS::EdgeAntialias:
        case RS::ColorWriteEnable: MarkDirty(kRaster); break;
        default: break;
    }
}

void GlDevice::OnTextureStageState(uint32_t stage, uint32_t type, uint32_t value, bool changed) {
    if (!changed || stage != 0) return;
    switch (type) {
        case TSS::ColorOp:
        case TSS::ColorArg1:
        case TSS::ColorArg2:
        case TSS::AlphaOp:
        case TSS::AlphaArg1:
        case TSS::AlphaArg2: MarkDirty(kCombiner); break;
        case TSS::AddressU:
        case TSS::AddressV:
        case TSS::BorderColor:
        case TSS::MagFilter:
        case TSS::MinFilter:
        case TSS::MipFilter:
        case TSS::MaxAnisotropy: MarkDirty(kSampler); break;
        default: break;
    }
}

void GlDevice::OnTexture(uint32_t stage, bool changed) {
    if (changed && stage == 0) MarkDirty(kTexture);
}

void GlDevice::OnClear(uint32_t flags, D3DColor color) {
    Flush();
    PrepareGl();
    float c[4];
    Color4(color, c);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(c[0], c[1], c[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    dirty_ |= kRaster;
}

void GlDevice::SetDrawArea(std::optional<PixelRect> area) {
    // The batch so far belongs to the area it was made under.
    Flush();
    drawArea_ = area;
    glReady_ = false;
}

bool GlDevice::DrawOnlyArea(const PixelRect& area) {
    // An area the caller confined drawing to stays as it is.
    if (drawArea_ && !areaFrame_) return false;
    // The frame's first area decides; a later one the window cannot take
    // sends the rest of the frame to the back buffer, which first catches up.
    const bool onWindow = (!areaFrame_ || onWindow_) && CanDrawOnWindow(area);
    Flush();
    onWindow_ = onWindow;
    SetDrawArea(area);
    if (onWindow) {
        const PixelRect& a = windowAhead_ ? *windowAhead_ : area;
        windowAhead_ = PixelRect{std::min(a.Left, area.Left), std::min(a.Top, area.Top),
                                 std::max(a.Right, area.Right), std::max(a.Bottom, area.Bottom)};
    }
    if (areaFrame_ && presentOnly_) {
        PixelRect& all = *presentOnly_;
        all = {std::min(all.Left, area.Left), std::min(all.Top, area.Top),
               std::max(all.Right, area.Right), std::max(all.Bottom, area.Bottom)};
    } else {
        presentOnly_ = area;
    }
    areaFrame_ = true;
    return true;
}

void GlDevice::FrameSent() {
    if (!areaFrame_) return;
    areaFrame_ = false;
    SetDrawArea(std::nullopt);
}

void GlDevice::OnEndScene() {
    Flush();
}

uint32_t GlDevice::ResolvedFramebuffer() {
    CatchUpBackBuffer();
    if (!gl_->samples) return gl_->framebuffer;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gl_->resolveFramebuffer);
    GLsizei w = GLsizei(gl_->width), h = GLsizei(gl_->height);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, gl_->framebuffer);
    return gl_->resolveFramebuffer;
}

void GlDevice::SetUpperLeftOrigin(bool upper) {
    if (upper == upperLeftOrigin_ || !gl_->clipControl) return;
    gl_->clipControl(upper ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    upperLeftOrigin_ = upper;
}

void GlDevice::CatchUpBackBuffer() {
    if (!windowAhead_) return;
    const PixelRect a = *windowAhead_;
    windowAhead_.reset();
    const GLint top = windowPanelBottom_ + GLint(gl_->height);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gl_->framebuffer);
    glBlitFramebuffer(windowPanelX_ + a.Left, top - a.Bottom, windowPanelX_ + a.Right, top - a.Top,
                      a.Left, a.Bottom, a.Right, a.Top, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, gl_->framebuffer);
    glReady_ = false;
}

PresentArea GlDevice::PanelOnWindow(int& width, int& height) const {
    SDL_GL_GetDrawableSize(gl_->window, &width, &height);
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(gl_->window, &windowW, &windowH);
    // The menu bar's rows are window pixels; a high-density drawable has more.
    const int top = windowH > 0 ? presentTop_ * height / windowH : presentTop_;
    return PanelArea(width, height, top, gl_->width, gl_->height);
}

// Rows below the menu bar that its border may draw on.
constexpr int kOverlayBorderRows = 2;

// The window holds the last frame at its size, the panel covers it at the
// back buffer's own size, the overlay kept to the menu bar's rows, and the
// area lies below them: the present will copy just that area and leave the
// overlay be, so the area may as well be drawn on the window itself.
bool GlDevice::CanDrawOnWindow(const PixelRect& changed) {
    if (gl_->ownsWindow || !gl_->keepsWindowBuffer || gl_->samples || !gl_->clipControl ||
        wholeFramesAtSize_ < 2 || presentedOverlayBottom_ > float(presentTop_ + kOverlayBorderRows))
        return false;
    int w = 0, h = 0;
    const PresentArea area = PanelOnWindow(w, h);
    if (w != presentedWidth_ || h != presentedHeight_ || presentTop_ != presentedTop_ ||
        area.Width != int(gl_->width) || area.Height != int(gl_->height))
        return false;
    const WindowRect r = BackBufferRectOnWindow(area, gl_->width, gl_->height, h, changed.Left,
                                                changed.Top, changed.Right, changed.Bottom);
    if (r.Height <= 0 || r.Y + r.Height > h - area.Y - kOverlayBorderRows) return false;
    const int bottom = h - area.Y - area.Height;
    // What the window holds ahead lies where the panel was drawn.
    if (windowAhead_ && (windowPanelX_ != area.X || windowPanelBottom_ != bottom)) return false;
    windowPanelX_ = area.X;
    windowPanelBottom_ = bottom;
    return true;
}

void GlDevice::OnPresent() {
    // A frame drawn in several areas resolves and shows them all.
    if (areaFrame_ && presentOnly_) SetDrawArea(*presentOnly_);
    Flush();
    if (gl_->ownsWindow) {
        // Offscreen, the frame is done when GL is: Present blocks as a
        // presented frame does.
        PrepareGl();
        glFinish();
        return;
    }
    int w = 0, h = 0;
    const PresentArea area = PanelOnWindow(w, h);
    // Only an area changed, the window's buffer still holds the last frame
    // at this size, and the overlay stayed within the menu bar's rows (drawn
    // afresh) and the border below them, on that frame and this one.
    const float overlayBottom = overlayBottom_ ? overlayBottom_() : 0.0f;
    const float overlayReach = std::max(overlayBottom, presentedOverlayBottom_);
    // The window system may give the window a fresh buffer at the first
    // swap after it changed size: only a buffer two whole frames have filled
    // at this size is trusted to hold the last picture.
    const bool sameSize =
        w == presentedWidth_ && h == presentedHeight_ && presentTop_ == presentedTop_;
    if (!sameSize) wholeFramesAtSize_ = 0;
    const bool areaOnly = presentOnly_ && gl_->keepsWindowBuffer && wholeFramesAtSize_ >= 2 &&
                          overlayReach <= float(presentTop_ + kOverlayBorderRows);
    if (!areaOnly && wholeFramesAtSize_ < 2) ++wholeFramesAtSize_;
    const std::optional<PixelRect> changed = presentOnly_;
    presentOnly_.reset();
    presentedWidth_ = w;
    presentedHeight_ = h;
    presentedTop_ = presentTop_;
    presentedOverlayBottom_ = overlayBottom;
    // The rows the overlay may draw on, counted from the window's bottom as
    // GL counts them: from here up.
    const int overlayRows = h - area.Y - kOverlayBorderRows;
    const WindowRect r =
        areaOnly ? BackBufferRectOnWindow(area, gl_->width, gl_->height, h, changed->Left,
                                          changed->Top, changed->Right, changed->Bottom)
                 : WindowRect{};
    // An area below the overlay's rows, under an overlay that did not change:
    // the window still holds the menu bar and its border as the last present
    // drew them, and a software renderer is spared drawing them again at
    // every step of a small animation.
    std::optional<uint64_t> overlayDigest;
    if (overlayDigest_) overlayDigest = overlayDigest_();
    const bool overlayKept = areaOnly && overlayDigest &&
                             overlayDigest == presentedOverlayDigest_ &&
                             r.Y + r.Height <= overlayRows;
    presentedOverlayDigest_ = overlayDigest;
    if (onWindow_) {
        onWindow_ = false;
        glReady_ = false;
        if (overlayKept) {
            // The frame is on the window already.
            ++counters_.windowFrames;
            SetUpperLeftOrigin(false);
            SDL_GL_SwapWindow(gl_->window);
            return;
        }
    }
    // The back buffer catches up with a frame drawn on the window here.
    PrepareGl();
    const GLuint source = ResolvedFramebuffer();
    ++counters_.panelCopies;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The blit covers the panel's area; only the rows above it (the menu
    // bar's) need clearing, which spares a software renderer a whole-window
    // pass at every present, unless bars beside or below the panel keep its
    // shape in a window of another. A frame that copies only an area keeps
    // those bars as the last whole frame left them.
    glDisable(GL_SCISSOR_TEST);
    if (!areaOnly && (area.X > 0 || area.Y + area.Height < h)) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    } else if (area.Y > 0 && !overlayKept) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, h - area.Y, w, area.Y);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    GLint bw = GLint(gl_->width), bh = GLint(gl_->height);
    // The back buffer keeps its top row first; the window wants it last.
    const GLint x0 = area.X, x1 = area.X + area.Width;
    const GLint y0 = h - area.Y - area.Height, y1 = h - area.Y;
    const GLenum filter = (area.Width == bw && area.Height == bh) ? GL_NEAREST : GL_LINEAR;
    if (areaOnly) {
        // The changed area, and the panel's rows under the overlay's border,
        // which the overlay draws over again.
        glEnable(GL_SCISSOR_TEST);
        glScissor(r.X, r.Y, r.Width, r.Height);
        glBlitFramebuffer(0, 0, bw, bh, x0, y1, x1, y0, GL_COLOR_BUFFER_BIT, filter);
        glScissor(0, overlayRows, w, kOverlayBorderRows);
    }
    if (!overlayKept) glBlitFramebuffer(0, 0, bw, bh, x0, y1, x1, y0, GL_COLOR_BUFFER_BIT, filter);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    if (presentHook_ && !overlayKept) presentHook_();
    SDL_GL_SwapWindow(gl_->window);
    // The hook may have changed any GL state: set everything again.
    glReady_ = false;
}

void GlDevice::TakeBackWindowFrames() {
    if (!windowAhead_) return;
    Flush();
    CatchUpBackBuffer();
}

void GlDevice::DrawPanelOnWindow() {
    if (gl_->ownsWindow) return;
    Flush();
    PrepareGl();
    const GLuint source = ResolvedFramebuffer();
    ++counters_.panelCopies;
    int w = 0, h = 0;
    const PresentArea area = PanelOnWindow(w, h);
    const GLint bw = GLint(gl_->width), bh = GLint(gl_->height);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, bw, bh, area.X, h - area.Y, area.X + area.Width,
                      h - area.Y - area.Height, GL_COLOR_BUFFER_BIT,
                      (area.Width == bw && area.Height == bh) ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    // What is bound and set now is not what the device last set.
    glReady_ = false;
}

void GlDevice::OnStatesRestored() {
    Flush();
    // GL holds the states of the last frame sent, not the ones restored.
    glReady_ = false;
}

bool GlDevice::KeepsWindowBuffer() const {
    return gl_->keepsWindowBuffer;
}

bool GlDevice::PresentNeeded() const {
    if (gl_->ownsWindow) return false;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(gl_->window, &w, &h);
    return w != presentedWidth_ || h != presentedHeight_ || presentTop_ != presentedTop_;
}

Image GlDevice::ReadBackBuffer() {
    Flush();
    PrepareGl();
    GLuint source = ResolvedFramebuffer();
    Image image{gl_->width, gl_->height, std::vector<D3DColor>(size_t(gl_->width) * gl_->height)};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, GLsizei(gl_->width), GLsizei(gl_->height), GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, image.pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, gl_->framebuffer);
    for (D3DColor& p : image.pixels) p |= 0xFF000000u;
    return image;
}

TexturePtr GlDevice::OnCreateTexture(Image image, uint32_t levels, const std::string&) {
    Flush();
    PrepareGl();
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(image.width), GLsizei(image.height), 0,
                 GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, image.pixels.data());
    GLenum error = glGetError();
    // The unit's binding changed: restore it on the next draw.
    gl_->bound = nullptr;
    dirty_ |= kTexture;
    if (error != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        ThrowGfx(error == GL_OUT_OF_MEMORY ? Result::OutOfVideoMemory : Result::InvalidCall,
                 "texture upload");
    }
    return std::make_shared<GlTexture>(this, image.width, image.height, levels, name, gl_->life);
}

// ---------------------------------------------------------------------------

struct GlDirect3D::DriverInfo {
    std::string renderer;
    std::string version;
    DeviceCaps caps;
    uint32_t maxSamples = 0;
};

GlDirect3D::GlDirect3D() = default;
GlDirect3D::~GlDirect3D() = default;

const GlDirect3D::DriverInfo& GlDirect3D::Info() {
    if (info_) return *info_;
    // A short-lived offscreen device answers for the driver; the answers are
    // kept, so the probe never disturbs a device made later.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    auto info = std::make_unique<DriverInfo>();
    {
        auto probe = GlDevice::CreateOffscreen(16, 16);
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        info->renderer = renderer ? renderer : "OpenGL";
        info->version = version ? version : "";
        GLint maxTexture = 0, maxSamples = 0;
        GLfloat pointRange[2] = {1.0f, 1.0f};
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        glGetFloatv(GL_POINT_SIZE_RANGE, pointRange);
        bool anisotropic = HasExtension("GL_EXT_texture_filter_anisotropic") ||
                           HasExtension("GL_ARB_texture_filter_anisotropic");
        DeviceCaps& c = info->caps;
        c.MaxTextureWidth = c.MaxTextureHeight =
            std::min<uint32_t>(uint32_t(std::max(maxTexture, 0)), kMaxTextureSize);
        c.MaxPointSize = pointRange[1];
        c.MaxActiveLights = 8;
        c.MaxPrimitiveCount = kMaxPrimitivesPerCall;
        c.MaxAnisotropy = anisotropic ? 16 : 1;
        c.Caps2 = Caps::Caps2CanRenderWindowed;
        c.DevCaps = Caps::DevPureDevice;
        if (!IsSoftwareRenderer(info->renderer))
            c.DevCaps |= Caps::DevHWRasterization | Caps::DevHWTransformAndLight;
        c.TextureCaps = Caps::TextureCubeMap | Caps::TextureVolumeMap;
        c.RasterCaps = Caps::RasterAntialiasEdges | (anisotropic ? Caps::RasterAnisotropy : 0);
        info->maxSamples = uint32_t(std::clamp(maxSamples, 0, 16));
    }
    if (previousContext) SDL_GL_MakeCurrent(previousWindow, previousContext);
    info_ = std::move(info);
    return *info_;
}

AdapterIdentifier GlDirect3D::GetAdapterIdentifier(uint32_t adapter, uint32_t) {
    if (adapter != 0) ThrowGfx(Result::InvalidCall, "no such adapter");
    const DriverInfo& info = Info();
    AdapterIdentifier id;
    std::string driver = "OpenGL " + info.version;
    std::memcpy(id.Driver, driver.data(), std::min(driver.size(), sizeof(id.Driver) - 1));
    std::memcpy(id.Description, info.renderer.data(),
                std::min(info.renderer.size(), sizeof(id.Description) - 1));
    return id;
}

DeviceCaps GlDirect3D::GetDeviceCaps(uint32_t adapter, DeviceType type) {
    if (adapter != 0) ThrowGfx(Result::InvalidCall, "no such adapter");
    if (type != DeviceType::HAL && type != DeviceType::REF)
        ThrowGfx(Result::NotAvailable, "device type not offered");
    DeviceCaps caps = Info().caps;
    caps.Type = type;
    caps.AdapterOrdinal = adapter;
    return caps;
}

int32_t GlDirect3D::CheckDeviceMultiSampleType(uint32_t adapter, DeviceType type, uint32_t format,
                                               bool windowed, uint32_t samples) {
    if (adapter != 0 || samples == 1 || samples > 16) return Result::InvalidCall;
    if (type != DeviceType::HAL && type != DeviceType::REF) return Result::NotAvailable;
    if (samples == 0) return Result::Ok;
    return samples <= Info().maxSamples ? Result::Ok : Result::NotAvailable;
}

std::unique_ptr<Device> GlDirect3D::CreateDevice(uint32_t adapter, DeviceType type,
                                                 SDL_Window* window, uint32_t behaviorFlags,
                                                 PresentParameters& params) {
    CheckCreateArguments(type, behaviorFlags, params);
    if (adapter != 0) ThrowGfx(Result::InvalidCall, "no such adapter");
    if (type == DeviceType::SW) ThrowGfx(Result::NotAvailable, "device type not offered");
    return GlDevice::CreateOnWindow(window, params);
}

}  // namespace orvex::platform::gfx
