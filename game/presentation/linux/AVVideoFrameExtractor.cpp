#include "game/presentation/linux/AVVideoFrameExtractor.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/display.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <mutex>

namespace {

// Room after the last row for converters that write whole vector registers past a row's end.
constexpr std::size_t kPixelPadding = 64;

void quietLibraries() {
    // A file that is not a video is an answer, not an error to print.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

}  // namespace

AVVideoFrameExtractor::~AVVideoFrameExtractor() { stopReading(); }

bool AVVideoFrameExtractor::loadVideoWithURL(const std::string& path) {
    stopReading();
    quietLibraries();
    if (path.empty()) return false;

    // Only the MP4 reader, and only local files: whatever the bytes say, no other demuxer guesses at
    // them and nothing they name is opened.
    const AVInputFormat* mp4 = av_find_input_format("mp4");
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* format = nullptr;
    const std::string url = "file:" + path;
    const int opened = avformat_open_input(&format, url.c_str(), mp4, &options);
    av_dict_free(&options);
    if (opened < 0) return false;
    format_ = format;

    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        AVStream* stream = format_->streams[i];
        const bool video =
            stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
        if (video && streamIndex_ < 0)
            streamIndex_ = static_cast<int>(i);
        else
            stream->discard = AVDISCARD_ALL;
    }
    if (streamIndex_ < 0) {
        stopReading();
        return false;
    }
    const AVStream* stream = format_->streams[streamIndex_];
    const AVCodecParameters* params = stream->codecpar;
    if (params->width <= 0 || params->height <= 0 || params->width > kMaxSide || params->height > kMaxSide) {
        stopReading();
        return false;
    }
    const AVCodec* decoder = avcodec_find_decoder(params->codec_id);
    codec_ = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    if (!codec_ || avcodec_parameters_to_context(codec_, params) < 0) {
        stopReading();
        return false;
    }
    // Decoding happens inside the caller's tick: one thread, so a frame is ready when asked for.
    codec_->thread_count = 1;
    if (avcodec_open2(codec_, decoder, nullptr) < 0) {
        stopReading();
        return false;
    }
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_) {
        stopReading();
        return false;
    }

    width_ = params->width;
    height_ = params->height;
    pixels_.assign(static_cast<std::size_t>(width_) * height_ * 4 + kPixelPadding, 0);
    videoSize_ = dk::Size(static_cast<float>(width_), static_cast<float>(height_));
    std::size_t matrixSize = 0;
    const auto* matrix =
        reinterpret_cast<const std::int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize));
    landscape_ = !(matrix && matrixSize >= 9 * sizeof(std::int32_t)) || matrix[0] != 0;

    status_ = Status::Reading;
    draining_ = false;
    lastTime_ = INT64_MIN;
    skipThrough_ = INT64_MIN;
    return true;
}

const std::uint8_t* AVVideoFrameExtractor::nextFrame() {
    if (!codec_) return nullptr;
    return readFrame(true);
}

const std::uint8_t* AVVideoFrameExtractor::readFrame(bool mayRestart) {
    if (status_ == Status::Reading && decodeNext()) return pixels_.data();

    if (status_ == Status::Completed) {
        // One new pass per call at most, so a file without a frame that decodes cannot keep it going.
        restartFromBeginning();
        return mayRestart ? readFrame(false) : nullptr;
    }
    restartAfterLastFrame();
    return nullptr;
}

bool AVVideoFrameExtractor::decodeNext() {
    for (;;) {
        const int received = avcodec_receive_frame(codec_, frame_);
        if (received == 0) {
            const std::int64_t time = frame_->best_effort_timestamp;
            const bool corrupt = (frame_->flags & AV_FRAME_FLAG_CORRUPT) || frame_->decode_error_flags != 0;
            const bool alreadyShown = skipThrough_ != INT64_MIN && time != AV_NOPTS_VALUE && time <= skipThrough_;
            // A damaged picture is never shown: the last good frame stays up instead.
            if (corrupt || alreadyShown) {
                av_frame_unref(frame_);
                continue;
            }
            skipThrough_ = INT64_MIN;
            const bool converted = convert(frame_);
            av_frame_unref(frame_);
            if (!converted) {
                status_ = Status::Failed;
                return false;
            }
            if (time != AV_NOPTS_VALUE) lastTime_ = time;
            return true;
        }
        if (received == AVERROR_EOF) {
            status_ = Status::Completed;
            return false;
        }
        if (received != AVERROR(EAGAIN) || draining_) {
            status_ = Status::Failed;
            return false;
        }

        const int read = av_read_frame(format_, packet_);
        if (read == AVERROR_EOF) {
            // The decoder still holds the last frames of the file: drain them.
            draining_ = true;
            if (avcodec_send_packet(codec_, nullptr) < 0) {
                status_ = Status::Failed;
                return false;
            }
            continue;
        }
        if (read < 0) {
            status_ = Status::Failed;
            return false;
        }
        const bool ours = packet_->stream_index == streamIndex_;
        const int sent = ours ? avcodec_send_packet(codec_, packet_) : 0;
        av_packet_unref(packet_);
        if (sent < 0) {
            status_ = Status::Failed;
            return false;
        }
    }
}

bool AVVideoFrameExtractor::convert(const AVFrame* frame) {
    if (frame->width <= 0 || frame->height <= 0 || frame->format < 0) return false;
    // A frame of another size than the track's (a stream that changes size) is scaled to it, so the
    // buffer always holds exactly one whole frame of the announced size.
    scaler_ = sws_getCachedContext(scaler_, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                   width_, height_, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler_) return false;
    // Our own rows, exactly 4 x width bytes each, whatever padding the decoder's rows carry.
    std::uint8_t* const planes[4] = {pixels_.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {width_ * 4, 0, 0, 0};
    return sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, planes, strides) == height_;
}

void AVVideoFrameExtractor::restartFromBeginning() {
    avcodec_flush_buffers(codec_);
    draining_ = false;
    skipThrough_ = INT64_MIN;
    const AVStream* stream = format_->streams[streamIndex_];
    const std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    status_ = av_seek_frame(format_, streamIndex_, start, AVSEEK_FLAG_BACKWARD) >= 0 ? Status::Reading : Status::Failed;
}

void AVVideoFrameExtractor::restartAfterLastFrame() {
    if (lastTime_ == INT64_MIN) {
        restartFromBeginning();
        return;
    }
    avcodec_flush_buffers(codec_);
    draining_ = false;
    // The keyframe a second before the last frame: frames shown after it but decoded before the next
    // keyframe are then not lost. Everything up to the last frame is decoded again and dropped.
    const AVStream* stream = format_->streams[streamIndex_];
    const std::int64_t second =
        stream->time_base.num > 0 ? av_rescale_q(1, AVRational{1, 1}, stream->time_base) : std::int64_t{0};
    const std::int64_t target = lastTime_ > INT64_MIN + second ? lastTime_ - second : lastTime_;
    skipThrough_ = lastTime_;
    status_ =
        av_seek_frame(format_, streamIndex_, target, AVSEEK_FLAG_BACKWARD) >= 0 ? Status::Reading : Status::Failed;
}

void AVVideoFrameExtractor::cancelReading() {
    if (codec_ && status_ == Status::Reading) status_ = Status::Failed;
}

void AVVideoFrameExtractor::stopReading() {
    sws_freeContext(scaler_);
    scaler_ = nullptr;
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
    if (format_) avformat_close_input(&format_);
    format_ = nullptr;
    streamIndex_ = -1;
    width_ = height_ = 0;
    pixels_.clear();
    pixels_.shrink_to_fit();
    videoSize_ = dk::Size();
    landscape_ = true;
    status_ = Status::Reading;
    draining_ = false;
    lastTime_ = INT64_MIN;
    skipThrough_ = INT64_MIN;
}
