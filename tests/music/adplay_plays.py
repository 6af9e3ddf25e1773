#!/usr/bin/env python3
"""A chip-music player of its own plays our song file and the VGM of a whole joinform run.

usage: adplay_plays.py SONG.hsc BIN_DIR     exit 77 (skipped) when adplay is not installed
"""
import os
import shutil
import subprocess
import sys
import tempfile
import wave


def play(adplay, source, folder):
    """Seconds of sound that adplay makes of source, played once."""
    out = os.path.join(folder, "out.wav")
    subprocess.run([adplay, "-O", "disk", "-d", out, "-o", source], check=True, timeout=120,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with wave.open(out) as sound:
        frames = sound.readframes(sound.getnframes())
        seconds = sound.getnframes() / sound.getframerate()
    if not any(frames):
        sys.exit("adplay made only silence of " + source)
    return seconds


def main():
    song, bin_dir = sys.argv[1], sys.argv[2]
    adplay = shutil.which("adplay")
    if adplay is None:
        print("adplay is not installed: skipped")
        return 77
    with tempfile.TemporaryDirectory() as folder:
        module = os.path.join(folder, "song.hsc")  # adplay goes by the extension
        shutil.copy(song, module)
        pattern = play(adplay, module, folder)
        if not 6.5 < pattern < 7.5:
            sys.exit("the song played once lasts %.2f s, not the pattern's 7 s" % pattern)
        vgm = os.path.join(folder, "run.vgm")
        subprocess.run([os.path.join(bin_dir, "joinform"), "--headless", "--keys", "{Enter*15}",
                        "--vgm", vgm, "--dir", folder], check=True, timeout=120,
                       stdout=subprocess.DEVNULL)
        run = play(adplay, vgm, folder)
        if run < 5:
            sys.exit("the run's VGM plays for only %.2f s" % run)
    print("song: %.2f s; the run's VGM: %.2f s" % (pattern, run))
    return 0


if __name__ == "__main__":
    sys.exit(main())
