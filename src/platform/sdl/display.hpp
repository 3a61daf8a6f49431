#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/scene/geometry.hpp"
#include "platform/sdl/sdl_handles.hpp"
#include "platform/sdl/view_mapping.hpp"
#include "platform/util/result.hpp"

namespace caseroll::sdl {

struct DisplayOptions {
    std::string title = "caseroll";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    // SDL's software renderer, as under the offscreen driver and in benchmarks.
    bool software = false;
};

// The window and its renderer. The reference screen is fitted into the window with bars.
class Display {
public:
    static Result<std::unique_ptr<Display>> open(const DisplayOptions& options);

    SDL_Window* window() const { return window_.get(); }
    SDL_Renderer* renderer() const { return renderer_.get(); }
    // Size of what the renderer draws to, in pixels (larger than the window on HiDPI screens).
    Vec2 outputSize() const;
    // Reference units to output pixels, letterboxed.
    Mapping view(Vec2 reference) const { return letterbox(reference, outputSize()); }
    // Window coordinates (as mouse events report them) to reference units.
    Vec2 toReference(Vec2 windowPoint, Vec2 reference) const;
    void present() { SDL_RenderPresent(renderer_.get()); }
    // The window's pixels were lost or changed outside the renderer (resized, shown again).
    void markLost() { lost_ = true; }
    bool takeLost() { return std::exchange(lost_, false); }
    bool software() const { return software_; }

private:
    Display() = default;
    WindowPtr window_;
    RendererPtr renderer_;
    bool software_ = false;
    bool lost_ = false;
};

}  // namespace caseroll::sdl
