#!/usr/bin/env python3
"""Writes the release zip: the stripped program, its help document, the default background
picture and the third-party notices.

The zip is the same byte for byte for the same inputs: entries in a fixed order, each with the
same date (SOURCE_DATE_EPOCH, else the last commit's time), mode and compression.
"""
import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys
import time
import zipfile

ROOT = pathlib.Path(__file__).resolve().parent.parent


def source_epoch():
    """SOURCE_DATE_EPOCH, else the last commit's time; zip dates start in 1980."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch:
        try:
            epoch = subprocess.run(["git", "-C", str(ROOT), "log", "-1", "--format=%ct"],
                                   check=True, capture_output=True, text=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            epoch = ""
    return max(int(epoch), 315532800) if epoch else 315532800


def zlib_notice(source):
    """The zlib terms of the SIMD extensions, with their copyright lines, as the source has them."""
    lines = (source / "simd" / "nasm" / "jsimdext.inc").read_text(encoding="utf-8").splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith("; Copyright"))
    end = next(i for i, line in enumerate(lines) if "may not be removed or altered" in line)
    return "\n".join(re.sub(r"^; ?", "", line) for line in lines[start:end + 1])


def notices(source, jpeg_version):
    license_md = (source / "LICENSE.md").read_text(encoding="utf-8")
    readme_ijg = (source / "README.ijg").read_text(encoding="utf-8")
    rule = "=" * 78
    parts = [
        "QIM third-party notices",
        rule,
        "",
        f"QIM.EXE contains libjpeg-turbo {jpeg_version} (https://libjpeg-turbo.org/), linked",
        "statically, for reading JPEG pictures.",
        "",
        "This software is based in part on the work of the Independent JPEG Group.",
        "",
        "libjpeg-turbo is covered by the IJG License, the Modified (3-clause) BSD License and",
        "the zlib License; their texts follow.",
        "",
        rule,
        "libjpeg-turbo: LICENSE.md (the licences, with the Modified BSD License)",
        rule,
        license_md.strip(),
        "",
        rule,
        "libjpeg-turbo: README.ijg (the IJG License)",
        rule,
        readme_ijg.strip(),
        "",
        rule,
        "libjpeg-turbo SIMD extensions: the zlib License",
        rule,
        zlib_notice(source),
        "",
    ]
    # Notepad on older Windows shows only CR LF line ends.
    return "\r\n".join("\n".join(parts).split("\n")).encode("utf-8")


def main():
    parser = argparse.ArgumentParser()
    for option in ("version", "strip", "exe", "help-document", "background", "jpeg-source",
                   "jpeg-version", "work", "output"):
        parser.add_argument("--" + option, required=True)
    args = parser.parse_args()

    source = pathlib.Path(args.jpeg_source)
    if not (source / "LICENSE.md").is_file() or not (source / "README.ijg").is_file():
        sys.exit(f"package: no libjpeg-turbo source with its licences at '{source}';"
                 " run scripts/setup.sh")

    work = pathlib.Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    exe = work / "QIM.EXE"
    epoch = source_epoch()
    # strip stamps the PE header with the current time unless SOURCE_DATE_EPOCH says otherwise.
    subprocess.run([args.strip, "--strip-all", "-o", str(exe), args.exe], check=True,
                   env=dict(os.environ, SOURCE_DATE_EPOCH=str(epoch)))

    folder = f"QIM-{args.version}/"
    entries = {
        "QIM.EXE": exe.read_bytes(),
        "QIM.BMP": pathlib.Path(args.background).read_bytes(),
        "QIM.html": pathlib.Path(args.help_document).read_bytes(),
        "THIRD-PARTY-NOTICES.txt": notices(source, args.jpeg_version),
    }
    date = time.gmtime(epoch)[:6]
    output = pathlib.Path(args.output)
    output.parent.mkdir(parents=True, exist_ok=True)
    partial = output.with_suffix(".zip.partial")
    with zipfile.ZipFile(partial, "w") as package:
        for name in sorted(entries):
            info = zipfile.ZipInfo(folder + name, date_time=date)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS: no Unix owner or mode bits
            info.external_attr = 0x20  # FILE_ATTRIBUTE_ARCHIVE
            package.writestr(info, entries[name], compresslevel=9)
    partial.replace(output)
    print(f"package: {output} ({output.stat().st_size} bytes)")


if __name__ == "__main__":
    main()
