// The per-draw cost of a program state on an offscreen GLES 2.0 context: applying unchanged state
// should be comparisons only; a moving model-view pays for one matrix upload.
#include <GLES2/gl2.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"

namespace {

// One hidden window with a current ES 2.0 context for the whole run.
bool openContext() {
    // The lambda runs once per process, so every benchmark shares one window and context, and a
    // failure is remembered: later benchmarks skip at once instead of retrying; setenv with 0
    // keeps any value the caller already set.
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
        // GL calls need a current context, so success means the context was both made and made
        // current.
        return context && SDL_GL_MakeCurrent(window, context) == 0;
    }();
    return open;
}

dk::GLProgramState* spriteState() {
    return dk::GLProgramState::getOrCreateForProgramName(dk::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
}

void BM_ApplyUnchanged(benchmark::State& state) {
    if (!openContext()) {
        state.SkipWithError("no offscreen GLES 2.0 context");
        return;
    }
    dk::GLProgramState* s = spriteState();
    const dk::Mat4 mv = dk::Mat4::IDENTITY;
    // One apply before the timed loop sets the state, so each timed apply meets an identical
    // matrix and already applied values.
    s->apply(mv);
    for (auto _ : state) s->apply(mv);
}
BENCHMARK(BM_ApplyUnchanged);

void BM_ApplyMovingModelView(benchmark::State& state) {
    if (!openContext()) {
        state.SkipWithError("no offscreen GLES 2.0 context");
        return;
    }
    dk::GLProgramState* s = spriteState();
    dk::Mat4 mv = dk::Mat4::IDENTITY;
    for (auto _ : state) {
        // Changing one element each iteration keeps consecutive applies from ever seeing the same
        // model-view.
        mv.m[12] += 1.0f;
        s->apply(mv);
    }
}
BENCHMARK(BM_ApplyMovingModelView);

void BM_StateCacheRepeats(benchmark::State& state) {
    if (!openContext()) {
        state.SkipWithError("no offscreen GLES 2.0 context");
        return;
    }
    // The same three calls before the loop fill the cache, so every timed call asks for what is
    // already cached.
    dk::GLStateCache::bindTexture2DN(0, 1);
    dk::GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    dk::GLStateCache::enableVertexAttribs(dk::GLProgram::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    for (auto _ : state) {
        dk::GLStateCache::bindTexture2DN(0, 1);
        dk::GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        dk::GLStateCache::enableVertexAttribs(dk::GLProgram::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    }
}
BENCHMARK(BM_StateCacheRepeats);

}  // namespace

// Supplies main, which runs the three benchmarks registered above.
BENCHMARK_MAIN();
