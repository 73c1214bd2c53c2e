/*
 * Holds one GL texture for one picture and draws its top-left part in an ImGui window. Set
 * replaces the texture, Draw shows it and Clear deletes it, with name 0 meaning no picture. All
 * but an empty Draw or Clear need the GL context that owns the texture, including the destructor.
 */
#include "app/artwork_views/picture_preview.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <imgui.h>

#include <algorithm>

namespace orvex::app::artwork_views {

PicturePreview::~PicturePreview() {
    Clear();
}

void PicturePreview::Clear() {
    if (texture_ != 0) {
        GLuint name = texture_;
        glDeleteTextures(1, &name);
    }
    texture_ = 0;
    width_ = height_ = 0;
}

void PicturePreview::Set(const artwork::Picture& picture) {
    // The old texture goes first, so an empty picture leaves the preview empty.
    Clear();
    if (picture.Empty()) return;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Our pixels are B, G, R, A bytes in memory, the bottom row first.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.Width(), picture.Height(), 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, picture.Pixels().data());
    glBindTexture(GL_TEXTURE_2D, 0);
    texture_ = name;
    width_ = picture.Width();
    height_ = picture.Height();
}

void PicturePreview::Draw(float maxW, float maxH) const {
    if (texture_ == 0) return;
    // A 418 x 200 picture in a 209 x 289 box gives w = 209 and h = 200. The far corner is then u =
    // 0.5, v = 0: the left half at full height, unscaled.
    const float w = std::min(float(width_), maxW), h = std::min(float(height_), maxH);
    // Bottom-up rows: the top of the picture is v = 1.
    ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(texture_)), ImVec2(w, h),
                 ImVec2(0.0f, 1.0f), ImVec2(w / float(width_), 1.0f - h / float(height_)));
}

}  // namespace orvex::app::artwork_views
