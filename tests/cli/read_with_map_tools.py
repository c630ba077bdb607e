"""Reads the track points of a map export with a map tool, as
read_map_exports.py FILE points prints them: UTC time, latitude, longitude,
speed (m/s) and course, tab-separated, and "segment" before each segment;
a column the tool does not give is left empty (and the segments too).

  read_with_map_tools.py gpxpy FILE.gpx      gpxpy, the speed and course
                                             from the TrackPointExtension
  read_with_map_tools.py gpsbabel FILE       gpsbabel's CSV of the track
  read_with_map_tools.py ogr FILE.gpx        GDAL's track_points layer
Exits with 3 when the tool is not installed.
"""
import csv
import io
import os
import shutil
import subprocess
import sys

TPX = "{http://www.garmin.com/xmlschemas/TrackPointExtension/v2}"


def utc(moment):
    return moment.strftime("%Y-%m-%dT%H:%M:%SZ")


def gpxpy_points(path):
    try:
        import gpxpy
    except ImportError:
        sys.exit(3)
    with open(path, encoding="utf-8") as f:
        gpx = gpxpy.parse(f)
    for track in gpx.tracks:
        for segment in track.segments:
            yield ["segment"]
            for p in segment.points:
                values = {"speed": "", "course": ""}
                for extension in p.extensions:
                    if extension.tag == TPX + "TrackPointExtension":
                        for child in extension:
                            values[child.tag[len(TPX):]] = child.text
                yield [utc(p.time), "%.6f" % p.latitude, "%.6f" % p.longitude, values["speed"], values["course"]]


def run(command):
    if not shutil.which(command[0]):
        sys.exit(3)
    # gpsbabel's CSV gives times in the zone of the process.
    return subprocess.run(command, check=True, capture_output=True, text=True, env=dict(os.environ, TZ="UTC")).stdout


def gpsbabel_points(path):
    kind = "kml" if path.endswith(".kml") else "gpx"
    rows = csv.DictReader(io.StringIO(run(["gpsbabel", "-t", "-i", kind, "-f", path, "-o", "unicsv", "-F", "-"])))
    for row in rows:
        when = row["Date"].replace("/", "-") + "T" + row["Time"] + "Z"
        yield [when, "%.6f" % float(row["Latitude"]), "%.6f" % float(row["Longitude"]), "", ""]


def ogr_points(path):
    out = run(["ogr2ogr", "-f", "CSV", "/vsistdout/", path, "track_points", "-lco", "GEOMETRY=AS_XY"])
    segment = None
    for row in csv.DictReader(io.StringIO(out)):
        key = (row["track_fid"], row["track_seg_id"])
        if key != segment:
            segment = key
            yield ["segment"]
        extension = row.get("gpxtpx_TrackPointExtension", "")

        def value(name):
            start = extension.find("<gpxtpx:%s>" % name)
            if start < 0:
                return ""
            start += len(name) + 9
            return extension[start:extension.index("<", start)]
        when = row["time"].replace("/", "-").replace(" ", "T").replace("+00", "Z")
        yield [when, "%.6f" % float(row["Y"]), "%.6f" % float(row["X"]), value("speed"), value("course")]


TOOLS = {"gpxpy": gpxpy_points, "gpsbabel": gpsbabel_points, "ogr": ogr_points}

if __name__ == "__main__":
    for row in TOOLS[sys.argv[1]](sys.argv[2]):
        sys.stdout.write("\t".join(row) + "\n")
