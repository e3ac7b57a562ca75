// The ALSA back end: one input and one output device, the system's default
// PCM, opened with the caller's format. Reads and writes block at the real
// rate, which paces the device's worker thread.

#include "platform/win/Multimedia.h"

#include <alsa/asoundlib.h>

namespace win::mm {
namespace {

// Plays and records through ALSA's default PCM. OpenPcm opens and configures the handle, then
// passes it to an AlsaStream, which owns it and closes it when destroyed. Transfer moves
// interleaved frames and counts in bytes towards its caller. AlsaBackend offers this under the
// name alsa, and AlsaAvailable tells beforehand whether there is a card.
class AlsaStream : public WaveStream {
public:
    AlsaStream(snd_pcm_t* pcm, const WAVEFORMATEX& f, bool input) : pcm_(pcm), align_(f.nBlockAlign), input_(input) {}
    ~AlsaStream() override { snd_pcm_close(pcm_); }
    long Transfer(char* data, size_t bytes) override
    {
        const snd_pcm_uframes_t frames = bytes / align_;
        if (frames == 0) return long(bytes); // less than a frame: nothing to move
        // May move fewer frames than asked; the caller goes on from the returned count.
        snd_pcm_sframes_t n = input_ ? snd_pcm_readi(pcm_, data, frames) : snd_pcm_writei(pcm_, data, frames);
        if (n < 0) {
            // Recovers from an underrun, overrun or suspend, then tries once more. A second
            // failure gives -1.
            if (snd_pcm_recover(pcm_, int(n), 1) < 0) return -1;
            n = input_ ? snd_pcm_readi(pcm_, data, frames) : snd_pcm_writei(pcm_, data, frames);
            if (n < 0) return -1;
        }
        return long(n) * align_;
    }

private:
    snd_pcm_t* pcm_;
    size_t align_;
    bool input_;
};

std::unique_ptr<WaveStream> OpenPcm(const WAVEFORMATEX& f, bool input)
{
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", input ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
    const snd_pcm_format_t format = f.wBitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    // Allows ALSA to resample when the hardware lacks the rate, and asks for 100000 microseconds
    // of latency. On failure the handle is closed here, as no stream owns it yet.
    if (snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, f.nChannels, f.nSamplesPerSec, 1, 100000) < 0) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    return std::make_unique<AlsaStream>(pcm, f, input);
}

class AlsaBackend : public WaveBackend {
public:
    const char* Name() const override { return "alsa"; }
    std::vector<std::string> InputDevices() override { return {"ALSA Default Input"}; }
    std::vector<std::string> OutputDevices() override { return {"ALSA Default Output"}; }
    std::unique_ptr<WaveStream> OpenInput(UINT, const WAVEFORMATEX& f) override { return OpenPcm(f, true); }
    std::unique_ptr<WaveStream> OpenOutput(UINT, const WAVEFORMATEX& f) override { return OpenPcm(f, false); }
};

} // namespace

std::unique_ptr<WaveBackend> AlsaWaveBackend() { return std::make_unique<AlsaBackend>(); }

bool AlsaAvailable()
{
    // Starting from -1 asks for the first card; the value stays -1 when there is none.
    int card = -1;
    return snd_card_next(&card) == 0 && card >= 0;
}

} // namespace win::mm
