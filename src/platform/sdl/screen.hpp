#pragma once

#include <memory>
#include <string>

#include "platform/scene/scene.hpp"
#include "platform/sdl/baked_pictures.hpp"
#include "platform/sdl/display.hpp"
#include "platform/sdl/draw_list.hpp"
#include "platform/sdl/pixels.hpp"
#include "platform/sdl/scene_renderer.hpp"
#include "platform/sdl/text_cache.hpp"
#include "platform/sdl/texture_cache.hpp"
#include "platform/sdl/ui_state.hpp"
#include "platform/sdl/under_cache.hpp"

namespace caseroll::sdl {

// The window with everything needed to draw a scene into it: picture and text caches and the
// scene renderer.
class Screen {
public:
    static Result<std::unique_ptr<Screen>> open(const DisplayOptions& options,
                                                const std::string& assetDir);

    // Draws a frame of the scene into the window and shows it. With the software renderer only
    // the parts that differ from the frame shown before are drawn again.
    void render(Scene& scene, const UiState& ui);
    // The next frame is drawn whole.
    void redrawAll();
    // What the window shows, read back.
    Result<Pixels> shown();
    // Draws the scene at the reference resolution (1920 x 1080 for the game) into an
    // offscreen target and reads it back, whatever the window size. With `only`, just that
    // element's subtree is drawn, over black.
    Result<Pixels> capture(Scene& scene, const UiState& ui, const Element* only = nullptr);
    Status screenshot(Scene& scene, const UiState& ui, const std::string& pngPath,
                      const Element* only = nullptr);

    Display& display() { return *display_; }
    SceneRenderer& renderer() { return *renderer_; }
    TextCache& text() { return *text_; }
    TextureCache& pictures() { return *pictures_; }

private:
    Screen() = default;
    void released();

    std::unique_ptr<Display> display_;
    std::unique_ptr<TextureCache> pictures_;
    std::unique_ptr<TextCache> text_;
    std::unique_ptr<BakedPictures> baked_;
    std::unique_ptr<SceneRenderer> renderer_;
    TexturePtr target_;
    int targetW_ = 0, targetH_ = 0;
    TextureNumbers numbers_;
    // The frame being made and the one in the window.
    DrawList frame_{numbers_}, shown_{numbers_};
    bool shownValid_ = false;
    UnderCache under_;
};

}  // namespace caseroll::sdl
