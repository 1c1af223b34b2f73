// Finding the item of a list view nearest a point, as every magnetic snap and every flick does: a
// binary search, so a list a hundred times longer costs only a few more distance measurements.
#include <GLES2/gl2.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/core/base/RefPtr.h"
#include "engine/widgets/ListView.h"

namespace {

// One hidden window with a current ES 2.0 context for the whole run: the view's clipping and bars
// load GL programs.
bool openContext() {
    static bool open = [] {
        setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_Window* window = SDL_CreateWindow("dk-bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) return false;
        SDL_GLContext context = SDL_GL_CreateContext(window);
        return context && SDL_GL_MakeCurrent(window, context) == 0;
    }();
    return open;
}

void BM_ClosestItem(benchmark::State& state) {
    if (!openContext()) {
        state.SkipWithError("no GLES 2.0 context");
        return;
    }
    dk::RefPtr<dk::ui::ListView> list(dk::ui::ListView::create());
    list->setContentSize(dk::Size(300, 400));
    list->setItemSpacing(4);
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        dk::ui::Widget* row = dk::ui::Widget::create();
        row->setContentSize(dk::Size(300, 40));
        list->appendItem(row);
    }
    list->doLayout();
    const float length = list->getInnerSize().height;
    float y = 0.0f;
    for (auto _ : state) {
        y += 37.0f;
        if (y > length) y -= length;
        benchmark::DoNotOptimize(list->getClosestItemToPosition(dk::Vec2(150.0f, y), dk::Vec2(0.5f, 0.5f)));
    }
    state.SetComplexityN(count);
}

BENCHMARK(BM_ClosestItem)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oLogN);

}  // namespace

BENCHMARK_MAIN();
