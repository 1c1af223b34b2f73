// The sprite benchmark: N sprites of one 16 x 16 frame of a generated sheet bounce around a 1500 x 750
// offscreen frame drawn through the director's own loop, for N = 1,000, 10,000 and 50,000. Each N
// runs 60 warm-up frames and 300 timed frames, every frame ending in glFinish, and prints one line:
//   sprites n=<N> frames=300 wall_ms_per_frame=<x.xx> cpu_ms_per_frame=<x.xx> draw_calls_per_frame=<y.y>
//     main_cpu_ms_per_frame=<x.xx> main_cpu_us_per_sprite=<x.xxx> raster_cpu_ms_per_frame=<x.xx>
//     minor_faults_per_frame=<x.x> load=<x.xx>
// (one line; main = the thread that runs the frame, raster = the rest of the process: the driver's
// rasteriser threads; minor faults = pages the process touched for the first time, so storage
// allocated and freed on every frame shows; load = the machine's one-minute load average when the
// line was printed).
// Right after it the same sprites (same seed, texture, filtering and blending) go through a minimal
// raw GLES2 path in the same process, the floor the engine is held against: one vertex buffer filled
// each frame, one static index buffer, one draw call. It prints a "sprites_raw" line of the same
// fields and a "sprites_vs_raw" line with the engine/raw ratios and the number of pixels in which the
// two pictures of the last frame differ.
//
// Options: --n <count> (repeatable; default the three counts), --rounds <r> (alternate engine and raw
// r times per count, default 1), --path engine|raw|both (default both).
// Figures compare runs on one machine in one environment; they are no targets. Set GLIBC_TUNABLES
// before starting it to measure the second environment of the protocol (scripts/bench runs both).
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/base/Value.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerCustom.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/images/Image.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrame.h"
#include "engine/scene/sprites/SpriteFrameCache.h"

namespace {

using dk::bench::kSurfaceHeight;
using dk::bench::kSurfaceWidth;

constexpr int kWarmUpFrames = 60;
constexpr int kTimedFrames = 300;
constexpr float kSpriteSize = 16.0f;
constexpr std::uint32_t kSeed = 20261214u;
constexpr const char* kFrameName = "bench_disc.png";
constexpr int kSheetSize = 64;

// A 64 x 64 sheet whose frame at (16, 16) is a 16 x 16 disc with a soft edge; the rest of the sheet
// holds other pictures no sprite shows. Sampled nearest, as the protocol says.
dk::Texture2D* addSheet(dk::Director* director) {
    std::vector<std::uint8_t> pixels(std::size_t(kSheetSize * kSheetSize * 4), 0);
    for (int y = 0; y < kSheetSize; ++y) {
        for (int x = 0; x < kSheetSize; ++x) {
            std::uint8_t* p = &pixels[std::size_t((y * kSheetSize + x) * 4)];
            if (x >= 16 && x < 32 && y >= 16 && y < 32) {
                const float d = std::hypot(float(x - 16) - 7.5f, float(y - 16) - 7.5f);
                const float alpha = std::fmax(0.0f, std::fmin(1.0f, (8.0f - d) / 3.0f));
                p[0] = 255;
                p[1] = std::uint8_t(120 + (x - 16) * 8);
                p[2] = 40;
                p[3] = std::uint8_t(alpha * 255.0f);
            } else if (x >= 40 && y >= 40) {
                p[0] = p[3] = 255;
            }
        }
    }
    auto image = dk::RefPtr<dk::Image>::adopt(new (std::nothrow) dk::Image());
    if (!image) return nullptr;
    if (!image->initWithRawData(pixels.data(), std::int64_t(pixels.size()), kSheetSize, kSheetSize, 8, false))
        return nullptr;
    dk::Texture2D* texture = director->getTextureCache()->addImage(image, "bench_sheet");
    if (!texture) return nullptr;
    texture->setAliasTexParameters();

    dk::ValueMap frame;
    frame["frame"] = dk::Value("{{16,16},{16,16}}");
    frame["offset"] = dk::Value("{0,0}");
    frame["sourceSize"] = dk::Value("{16,16}");
    frame["rotated"] = dk::Value(false);
    dk::ValueMap frames;
    frames[kFrameName] = dk::Value(frame);
    dk::ValueMap metadata;
    metadata["format"] = dk::Value(2);
    dk::ValueMap sheet;
    sheet["frames"] = dk::Value(frames);
    sheet["metadata"] = dk::Value(metadata);
    dk::SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(sheet, texture);
    return dk::SpriteFrameCache::getInstance()->getSpriteFrameByName(kFrameName) ? texture : nullptr;
}

// One step along an axis, reflected at 0 and at the limit.
void bounce(float& position, float& velocity, float limit) {
    position += velocity;
    if (position < 0.0f) {
        position = -position;
        velocity = -velocity;
    } else if (position > limit) {
        position = 2.0f * limit - position;
        velocity = -velocity;
    }
}

// Positions and velocities of the protocol: uniform in the surface and in [-4, 4] from a fixed seed.
struct Mover {
    float x, y, vx, vy;
};

std::vector<Mover> makeMovers(int count) {
    std::mt19937 random(kSeed);
    std::uniform_real_distribution<float> across(0.0f, kSurfaceWidth);
    std::uniform_real_distribution<float> up(0.0f, kSurfaceHeight);
    std::uniform_real_distribution<float> speed(-4.0f, 4.0f);
    std::vector<Mover> movers(static_cast<std::size_t>(count));
    for (Mover& m : movers) {
        m.x = across(random);
        m.y = up(random);
        m.vx = speed(random);
        m.vy = speed(random);
    }
    return movers;
}

// The engine's scene of one run: moves every sprite once per frame and reflects it at the edges.
class BounceScene : public dk::Scene {
public:
    static BounceScene* create(int count) {
        auto* scene = new (std::nothrow) BounceScene();
        if (!scene) return nullptr;
        if (!scene->init() || !scene->populate(count)) {
            delete scene;
            return nullptr;
        }
        scene->autorelease();
        scene->scheduleUpdate();
        return scene;
    }

    void update(float) override {
        for (std::size_t i = 0; i < _movers.size(); ++i) {
            Mover& m = _movers[i];
            bounce(m.x, m.vx, kSurfaceWidth);
            bounce(m.y, m.vy, kSurfaceHeight);
            _sprites[i]->setPosition(m.x, m.y);
        }
    }

    dk::BlendFunc blend() const { return _sprites.empty() ? dk::BlendFunc{} : _sprites.front()->getBlendFunc(); }

private:
    bool populate(int count) {
        _movers = makeMovers(count);
        _sprites.reserve(_movers.size());
        for (const Mover& m : _movers) {
            dk::Sprite* sprite = dk::Sprite::createWithSpriteFrameName(kFrameName);
            if (!sprite) return false;
            sprite->setPosition(m.x, m.y);
            addChild(sprite);
            _sprites.push_back(sprite);  // the scene's child list keeps it alive
        }
        return true;
    }

    std::vector<Mover> _movers;
    std::vector<dk::Sprite*> _sprites;
};

// The floor: the same sprites drawn with as little as GLES2 allows. Not engine code: it only shares
// the engine's texture object, so both paths sample the same texels the same way.
class RawSprites {
public:
    ~RawSprites() {
        if (_program) glDeleteProgram(_program);
        if (_buffers[0]) glDeleteBuffers(2, _buffers);
    }

    // `projection` maps the surface's points to clip space as the engine's camera does, so both
    // paths put every sprite on the same pixels.
    bool init(int count, GLuint texture, dk::BlendFunc blend, const dk::Rect& uv, const dk::Mat4& projection) {
        _movers = makeMovers(count);
        _texture = texture;
        _blend = blend;
        _uv = uv;
        _program = buildProgram();
        if (!_program) return false;
        _positionLocation = glGetAttribLocation(_program, "a_position");
        _texCoordLocation = glGetAttribLocation(_program, "a_texCoord");
        glUseProgram(_program);
        glUniform1i(glGetUniformLocation(_program, "u_texture"), 0);
        glUniformMatrix4fv(glGetUniformLocation(_program, "u_projection"), 1, GL_FALSE, projection.m);

        _vertices.resize(_movers.size() * 4);
        glGenBuffers(2, _buffers);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[1]);
        // One call for every quad when 32-bit indices exist; otherwise runs of 16,384 quads.
        const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        _wideIndices = extensions && std::strstr(extensions, "GL_OES_element_index_uint");
        if (_wideIndices) {
            std::vector<std::uint32_t> indices = quadIndices<std::uint32_t>(_movers.size());
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
        } else {
            std::vector<std::uint16_t> indices =
                quadIndices<std::uint16_t>(std::min<std::size_t>(_movers.size(), kRun));
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        return glGetError() == GL_NO_ERROR;
    }

    // One frame: move (unless told not to), fill the vertex buffer, clear, draw. Returns the draw
    // calls made.
    int frame(bool move = true) {
        const float half = kSpriteSize * 0.5f;
        Vertex* v = _vertices.data();
        for (Mover& m : _movers) {
            if (move) {
                bounce(m.x, m.vx, kSurfaceWidth);
                bounce(m.y, m.vy, kSurfaceHeight);
            }
            const float l = m.x - half, r = m.x + half, b = m.y - half, t = m.y + half;
            v[0] = {l, t, _uv.getMinX(), _uv.getMinY()};
            v[1] = {l, b, _uv.getMinX(), _uv.getMaxY()};
            v[2] = {r, t, _uv.getMaxX(), _uv.getMinY()};
            v[3] = {r, b, _uv.getMaxX(), _uv.getMaxY()};
            v += 4;
        }

        glViewport(0, 0, GLsizei(kSurfaceWidth), GLsizei(kSurfaceHeight));
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(_program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, _texture);
        glEnable(GL_BLEND);
        glBlendFunc(_blend.src, _blend.dst);
        glBindBuffer(GL_ARRAY_BUFFER, _buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_vertices.size() * sizeof(Vertex)), _vertices.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[1]);
        glEnableVertexAttribArray(GLuint(_positionLocation));
        glEnableVertexAttribArray(GLuint(_texCoordLocation));
        int calls = 0;
        if (_wideIndices) {
            pointAttributes(0);
            glDrawElements(GL_TRIANGLES, GLsizei(_movers.size() * 6), GL_UNSIGNED_INT, nullptr);
            calls = 1;
        } else {
            for (std::size_t first = 0; first < _movers.size(); first += kRun, ++calls) {
                pointAttributes(first * 4);
                const std::size_t quads = std::min(kRun, _movers.size() - first);
                glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_SHORT, nullptr);
            }
        }
        return calls;
    }

    // Leaves GL as the engine's state record can be told to forget it.
    void release() {
        glDisableVertexAttribArray(GLuint(_positionLocation));
        glDisableVertexAttribArray(GLuint(_texCoordLocation));
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glUseProgram(0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

private:
    struct Vertex {
        float x, y, u, v;
    };
    static constexpr std::size_t kRun = 16384;

    template <class Index>
    static std::vector<Index> quadIndices(std::size_t quads) {
        std::vector<Index> indices(quads * 6);
        for (std::size_t i = 0; i < quads; ++i) {
            const auto base = Index(i * 4);
            Index* q = &indices[i * 6];
            q[0] = base;
            q[1] = Index(base + 1);
            q[2] = Index(base + 2);
            q[3] = Index(base + 3);
            q[4] = Index(base + 2);
            q[5] = Index(base + 1);
        }
        return indices;
    }

    void pointAttributes(std::size_t firstVertex) {
        const auto* base = reinterpret_cast<const char*>(firstVertex * sizeof(Vertex));
        glVertexAttribPointer(GLuint(_positionLocation), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), base);
        glVertexAttribPointer(GLuint(_texCoordLocation), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              base + offsetof(Vertex, u));
    }

    static GLuint compile(GLenum type, const char* source) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok) return shader;
        glDeleteShader(shader);
        return 0;
    }

    static GLuint buildProgram() {
        const GLuint vertex = compile(GL_VERTEX_SHADER,
                                      "attribute vec2 a_position;\n"
                                      "attribute vec2 a_texCoord;\n"
                                      "uniform mat4 u_projection;\n"
                                      "varying vec2 v_texCoord;\n"
                                      "void main() {\n"
                                      "    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);\n"
                                      "    v_texCoord = a_texCoord;\n"
                                      "}\n");
        const GLuint fragment = compile(GL_FRAGMENT_SHADER,
                                        "precision mediump float;\n"
                                        "varying vec2 v_texCoord;\n"
                                        "uniform sampler2D u_texture;\n"
                                        "void main() { gl_FragColor = texture2D(u_texture, v_texCoord); }\n");
        if (!vertex || !fragment) return 0;
        const GLuint program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok) return program;
        glDeleteProgram(program);
        return 0;
    }

    std::vector<Mover> _movers;
    std::vector<Vertex> _vertices;
    GLuint _program = 0;
    GLuint _buffers[2] = {0, 0};
    GLint _positionLocation = -1;
    GLint _texCoordLocation = -1;
    GLuint _texture = 0;
    dk::BlendFunc _blend;
    dk::Rect _uv;
    bool _wideIndices = false;
};

struct Figures {
    double wallMs = 0.0;
    double cpuMs = 0.0;
    double mainCpuMs = 0.0;
    double drawCalls = 0.0;
    double minorFaults = 0.0;
};

// Times `frames` calls of `frame`, which returns the draw calls of the frame.
template <class F>
Figures timeFrames(int frames, F&& frame) {
    std::int64_t drawCalls = 0;
    const long faults0 = dk::bench::minorFaults();
    const double cpu0 = dk::bench::processCpuSeconds();
    const double main0 = dk::bench::threadCpuSeconds();
    const double wall0 = dk::bench::wallSeconds();
    for (int i = 0; i < frames; ++i) drawCalls += frame();
    Figures f;
    f.wallMs = (dk::bench::wallSeconds() - wall0) * 1000.0 / frames;
    f.mainCpuMs = (dk::bench::threadCpuSeconds() - main0) * 1000.0 / frames;
    f.cpuMs = (dk::bench::processCpuSeconds() - cpu0) * 1000.0 / frames;
    f.drawCalls = double(drawCalls) / frames;
    f.minorFaults = double(dk::bench::minorFaults() - faults0) / frames;
    return f;
}

double loadAverage() {
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

void printFigures(const char* name, int count, const Figures& f) {
    std::printf(
        "%s n=%d frames=%d wall_ms_per_frame=%.2f cpu_ms_per_frame=%.2f draw_calls_per_frame=%.1f "
        "main_cpu_ms_per_frame=%.2f main_cpu_us_per_sprite=%.3f raster_cpu_ms_per_frame=%.2f "
        "minor_faults_per_frame=%.1f load=%.2f\n",
        name, count, kTimedFrames, f.wallMs, f.cpuMs, f.drawCalls, f.mainCpuMs, f.mainCpuMs * 1000.0 / count,
        f.cpuMs - f.mainCpuMs, f.minorFaults, loadAverage());
    std::fflush(stdout);
}

// The colour buffer as it stands, bottom row first.
std::vector<std::uint8_t> readPicture() {
    std::vector<std::uint8_t> pixels(std::size_t(kSurfaceWidth * kSurfaceHeight * 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(kSurfaceWidth), GLsizei(kSurfaceHeight), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

long differingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return -1;
    long differing = 0;
    for (std::size_t i = 0; i < a.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::abs(int(a[i + c]) - int(b[i + c])) > 2) {
                ++differing;
                break;
            }
        }
    }
    return differing;
}

struct Options {
    std::vector<int> counts;
    int rounds = 1;
    bool engine = true;
    bool raw = true;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return false;
        const std::string value = argv[++i];
        if (arg == "--n") {
            const int n = std::atoi(value.c_str());
            if (n <= 0) return false;
            options.counts.push_back(n);
        } else if (arg == "--rounds") {
            options.rounds = std::atoi(value.c_str());
            if (options.rounds <= 0) return false;
        } else if (arg == "--path") {
            options.engine = value == "engine" || value == "both";
            options.raw = value == "raw" || value == "both";
            if (!options.engine && !options.raw) return false;
        } else {
            return false;
        }
    }
    if (options.counts.empty()) options.counts = {1000, 10000, 50000};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--n count]... [--rounds r] [--path engine|raw|both]\n", argv[0]);
        return 2;
    }
    dk::bench::useProtocolEnvironment();
    dk::bench::BenchApp app;
    app.initGLContextAttrs();
    dk::Director* director = dk::Director::getInstance();
    dk::GLViewImpl* view = dk::bench::openSurface("sprites");
    if (!view) return 1;
    dk::Texture2D* sheet = addSheet(director);
    if (!sheet) {
        std::fprintf(stderr, "sprites: cannot make the sheet\n");
        return 1;
    }
    const dk::Rect frameRect = dk::SpriteFrameCache::getInstance()->getSpriteFrameByName(kFrameName)->getRect();
    const dk::Rect uv(frameRect.getMinX() / kSheetSize, frameRect.getMinY() / kSheetSize,
                      frameRect.size.width / kSheetSize, frameRect.size.height / kSheetSize);

    // The engine's last picture is taken after the renderer has drawn and before the swap.
    bool capture = false;
    std::vector<std::uint8_t> enginePicture;
    auto* afterDraw =
        director->getEventDispatcher()->addCustomListener(dk::Director::EVENT_AFTER_DRAW, [&](dk::EventCustom*) {
            if (capture) enginePicture = readPicture();
        });

    // The default camera's view-projection, as every engine frame loads it.
    dk::RefPtr<dk::Scene> probe(dk::Scene::create());
    const dk::Mat4 projection = probe->getDefaultCamera()->getViewProjectionMatrix();
    probe = nullptr;

    bool first = true;
    for (int count : options.counts) {
        for (int round = 0; round < options.rounds; ++round) {
            Figures engine, raw;
            dk::BlendFunc blend{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
            if (options.engine) {
                BounceScene* scene = BounceScene::create(count);
                if (!scene) {
                    std::fprintf(stderr, "sprites: cannot make %d sprites\n", count);
                    return 1;
                }
                blend = scene->blend();
                if (first) {
                    director->runWithScene(scene);
                    first = false;
                } else {
                    director->replaceScene(scene);
                }
                auto engineFrame = [&] {
                    director->mainLoop();
                    glFinish();
                    return int(director->getRenderer()->getDrawnBatches());
                };
                for (int i = 0; i < kWarmUpFrames; ++i) engineFrame();
                engine = timeFrames(kTimedFrames, engineFrame);
                printFigures("sprites", count, engine);
                capture = true;
                engineFrame();  // one more frame, so both paths end on frame 361
                capture = false;
            }
            if (options.raw) {
                RawSprites rawSprites;
                if (!rawSprites.init(count, sheet->getGLName(), blend, uv, projection)) {
                    std::fprintf(stderr, "sprites: the raw path cannot start\n");
                    return 1;
                }
                // The engine's first frame of a scene draws it before it moves (the scene starts
                // running after the frame's update): the raw path's first frame does the same.
                bool moving = false;
                auto rawFrame = [&] {
                    const int calls = rawSprites.frame(moving);
                    moving = true;
                    view->swapBuffers();
                    glFinish();
                    return calls;
                };
                for (int i = 0; i < kWarmUpFrames; ++i) rawFrame();
                raw = timeFrames(kTimedFrames, rawFrame);
                printFigures("sprites_raw", count, raw);
                rawSprites.frame();
                const std::vector<std::uint8_t> rawPicture = readPicture();
                view->swapBuffers();
                rawSprites.release();
                dk::GLStateCache::invalidate();
                if (options.engine) {
                    std::printf(
                        "sprites_vs_raw n=%d wall=%.2fx main_cpu=%.2fx raster_cpu=%.2fx picture_diff_pixels=%ld\n",
                        count, engine.wallMs / raw.wallMs, engine.mainCpuMs / raw.mainCpuMs,
                        (engine.cpuMs - engine.mainCpuMs) / (raw.cpuMs - raw.mainCpuMs),
                        differingPixels(enginePicture, rawPicture));
                    std::fflush(stdout);
                }
            }
        }
    }

    director->getEventDispatcher()->removeEventListener(afterDraw);
    director->end();
    director->mainLoop();
    return 0;
}
