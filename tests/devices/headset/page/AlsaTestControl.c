/* An ALSA control plugin for the tests: a card with a microphone's capture and playback (side
 * tone) volume and switch, kept in this process's memory, so alsa-lib's own mixer code runs
 * against something without sound hardware. Loaded by alsa-lib through the configuration the
 * test writes (ctl_type.ravotest { lib ... }). */
#include <alsa/asoundlib.h>
#include <alsa/control_external.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <unistd.h>

/* Element indices double as the plugin's element keys; kElems is both the element count and the
   length of every table. */
enum { kCaptureVolume, kCaptureSwitch, kPlaybackVolume, kPlaybackSwitch, kElems };

static const char* const kNames[kElems] = {"Mic Capture Volume", "Mic Capture Switch",
                                           "Mic Playback Volume", "Mic Playback Switch"};
/* Upper bound of each element, with 0 as every lower bound; a maximum of 1 makes Attribute report
   the element as a boolean switch. */
static const long kMax[kElems] = {31, 1, 15, 1};
/* Starting values, process-wide: every handle the plugin opens in this process reads and writes
   this one array. */
static long g_values[kElems] = {20, 1, 5, 0};

/* Releases the eventfd and the calloc'd structure made in the plugin entry point. */
static void Close(snd_ctl_ext_t* ext) {
    close(ext->poll_fd);
    free(ext);
}

static int Count(snd_ctl_ext_t* ext) {
    (void)ext;
    return kElems;
}

/* offset indexes kNames directly, so it must be below kElems, the count Count reports. */
static int List(snd_ctl_ext_t* ext, unsigned int offset, snd_ctl_elem_id_t* id) {
    (void)ext;
    snd_ctl_elem_id_set_interface(id, SND_CTL_ELEM_IFACE_MIXER);
    snd_ctl_elem_id_set_name(id, kNames[offset]);
    return 0;
}

/* Matches by name alone; any name not in kNames gives SND_CTL_EXT_KEY_NOT_FOUND. */
static snd_ctl_ext_key_t Find(snd_ctl_ext_t* ext, const snd_ctl_elem_id_t* id) {
    (void)ext;
    const char* name = snd_ctl_elem_id_get_name(id);
    for (int i = 0; i < kElems; ++i)
        if (strcmp(name, kNames[i]) == 0)
            return (snd_ctl_ext_key_t)i;
    return SND_CTL_EXT_KEY_NOT_FOUND;
}

/* Every element is a single-channel read-write value. */
static int Attribute(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, int* type, unsigned int* access,
                     unsigned int* count) {
    (void)ext;
    *type = kMax[key] == 1 ? SND_CTL_ELEM_TYPE_BOOLEAN : SND_CTL_ELEM_TYPE_INTEGER;
    *access = SND_CTL_EXT_ACCESS_READWRITE;
    *count = 1;
    return 0;
}

static int IntegerInfo(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* min, long* max,
                       long* step) {
    (void)ext;
    *min = 0;
    *max = kMax[key];
    *step = 0;
    return 0;
}

static int Read(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* value) {
    (void)ext;
    *value = g_values[key];
    return 0;
}

/* An out-of-range value is refused with -EINVAL and the stored value is kept; otherwise returns 1
   when the value changed and 0 when it was already set. */
static int Write(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* value) {
    (void)ext;
    if (*value < 0 || *value > kMax[key])
        return -EINVAL;
    const int changed = g_values[key] != *value;
    g_values[key] = *value;
    return changed;
}

static void Subscribe(snd_ctl_ext_t* ext, int subscribe) {
    (void)ext, (void)subscribe;
}

/* No events are ever produced: every read reports -EAGAIN, and Subscribe ignores requests. */
static int ReadEvent(snd_ctl_ext_t* ext, snd_ctl_elem_id_t* id, unsigned int* mask) {
    (void)ext, (void)id, (void)mask;
    return -EAGAIN;
}

static const snd_ctl_ext_callback_t kCallbacks = {
    .close = Close,
    .elem_count = Count,
    .elem_list = List,
    .find_elem = Find,
    .get_attribute = Attribute,
    .get_integer_info = IntegerInfo,
    .read_integer = Read,
    .write_integer = Write,
    .subscribe_events = Subscribe,
    .read_event = ReadEvent,
};

/* The test reads the values the library set through here as well as through a mixer. */
long RavoTestControlValue(int index) {
    /* Lets the test read what a mixer wrote; -1 for a bad index is outside every element's 0..kMax
       range. */
    return index >= 0 && index < kElems ? g_values[index] : -1;
}

/* Plugin entry point: fills the card's identity strings, gives it a non-blocking eventfd as its
   poll descriptor, and registers it; on failure it undoes both allocations and returns the error. */
SND_CTL_PLUGIN_DEFINE_FUNC(ravotest) {
    (void)root, (void)conf;
    snd_ctl_ext_t* ext = calloc(1, sizeof *ext);
    if (ext == NULL)
        return -ENOMEM;
    ext->version = SND_CTL_EXT_VERSION;
    ext->card_idx = 0;
    strcpy(ext->id, "RavoTest");
    strcpy(ext->driver, "ravotest");
    strcpy(ext->name, "RAVO test headset");
    strcpy(ext->longname, "RAVO test headset");
    strcpy(ext->mixername, "RAVO test headset");
    /* Nothing in this file writes to the eventfd, so it never becomes readable, which matches
       ReadEvent never having an event. */
    ext->poll_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ext->callback = &kCallbacks;
    const int err = snd_ctl_ext_create(ext, name, mode);
    if (err < 0) {
        close(ext->poll_fd);
        free(ext);
        return err;
    }
    *handlep = ext->handle;
    return 0;
}

/* Exports the symbol alsa-lib looks up for the control type ravotest named in the test's
   configuration. */
SND_CTL_PLUGIN_SYMBOL(ravotest)
