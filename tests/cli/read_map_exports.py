"""Reads a GPX, KML or GeoJSON export with Python's own XML and JSON readers.

  read_map_exports.py FILE          the events, one line each: kind, UTC time,
                                    address and description, tab-separated;
                                    then "segments N points P" for the track
  read_map_exports.py FILE points   every track point: UTC time, latitude,
                                    longitude, speed (m/s) and course (GPX and
                                    KML), tab-separated; "segment" between
                                    segments
"""
import json
import sys
import xml.etree.ElementTree as ET

GPX = {"g": "http://www.topografix.com/GPX/1/1", "tpx": "http://www.garmin.com/xmlschemas/TrackPointExtension/v2"}
KML = {"k": "http://www.opengis.net/kml/2.2", "gx": "http://www.google.com/kml/ext/2.2"}


def text(node, path, ns):
    found = node.find(path, ns)
    return found.text if found is not None and found.text is not None else ""


def gpx(path, points):
    root = ET.parse(path).getroot()
    segments = root.findall("g:trk/g:trkseg", GPX)
    if points:
        for s in segments:
            yield ["segment"]
            for p in s.findall("g:trkpt", GPX):
                ext = "g:extensions/tpx:TrackPointExtension/tpx:"
                yield [text(p, "g:time", GPX), p.get("lat"), p.get("lon"), text(p, ext + "speed", GPX),
                       text(p, ext + "course", GPX)]
        return
    for w in root.findall("g:wpt", GPX):
        yield [text(w, "g:type", GPX), text(w, "g:time", GPX), text(w, "g:cmt", GPX), text(w, "g:desc", GPX)]
    yield ["segments", str(len(segments)), "points", str(sum(len(s.findall("g:trkpt", GPX)) for s in segments))]


def kml(path, points):
    root = ET.parse(path).getroot()
    folders = root.findall("k:Document/k:Folder", KML)
    track, events = folders[0], folders[1]
    tracks = track.findall("k:Placemark/gx:Track", KML)
    if points:
        for t in tracks:
            yield ["segment"]
            whens = [w.text for w in t.findall("k:when", KML)]
            coords = [c.text.split() for c in t.findall("gx:coord", KML)]
            arrays = {a.get("name"): [v.text or "" for v in a.findall("gx:value", KML)]
                      for a in t.findall("k:ExtendedData/k:SchemaData/gx:SimpleArrayData", KML)}
            assert len(whens) == len(coords) == len(arrays["speed"]) == len(arrays["course"])
            for k, when in enumerate(whens):
                yield [when, coords[k][1], coords[k][0], arrays["speed"][k], arrays["course"][k]]
        return
    for p in events.findall("k:Placemark", KML):
        kind = text(p, "k:ExtendedData/k:Data[@name='kind']/k:value", KML)
        yield [kind, text(p, "k:TimeStamp/k:when", KML), text(p, "k:address", KML), text(p, "k:description", KML)]
    yield ["segments", str(len(tracks)), "points", str(sum(len(t.findall("gx:coord", KML)) for t in tracks))]


def geojson(path, points):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    assert data["type"] == "FeatureCollection"
    tracks = []
    for feature in data["features"]:
        p = feature["properties"]
        if p["kind"] == "track":
            tracks.append(feature)
            coordinates = feature["geometry"]["coordinates"]
            if feature["geometry"]["type"] == "Point":
                coordinates = [coordinates]
            assert len(coordinates) == len(p["times"]) == len(p["speeds_kmh"]) == len(p["courses"])
            lon, lat = coordinates[0]
            assert 120 < lon < 150 and 20 < lat < 50, "longitude first"
            feature["positions"] = coordinates
            continue
        if points:
            continue
        yield [p["kind"], p["time"] or "", p["address"] or "", p["description"]]
    if points:
        for t in tracks:
            yield ["segment"]
            p = t["properties"]
            for k, (lon, lat) in enumerate(t["positions"]):
                yield [p["times"][k] or "", "%.6f" % lat, "%.6f" % lon, "", ""]
        return
    yield ["segments", str(len(tracks)), "points", str(sum(len(t["positions"]) for t in tracks))]


READERS = {"gpx": gpx, "kml": kml, "geojson": geojson}

if __name__ == "__main__":
    for row in READERS[sys.argv[1].rsplit(".", 1)[1]](sys.argv[1], len(sys.argv) > 2 and sys.argv[2] == "points"):
        sys.stdout.write("\t".join(row) + "\n")
