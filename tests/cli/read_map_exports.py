"""Prints the events of a GPX, KML or GeoJSON export, one line each:
kind, UTC time, address and description, tab-separated; then one line
"segments N points P" for the track."""
import json
import sys
import xml.etree.ElementTree as ET

GPX = {"g": "http://www.topografix.com/GPX/1/1"}
KML = {"k": "http://www.opengis.net/kml/2.2"}


def text(node, path, ns):
    found = node.find(path, ns)
    return found.text if found is not None and found.text is not None else ""


def gpx(path):
    root = ET.parse(path).getroot()
    for w in root.findall("g:wpt", GPX):
        yield [text(w, "g:type", GPX), text(w, "g:time", GPX), text(w, "g:cmt", GPX), text(w, "g:desc", GPX)]
    segments = root.findall("g:trk/g:trkseg", GPX)
    yield ["segments", str(len(segments)), "points", str(sum(len(s.findall("g:trkpt", GPX)) for s in segments))]


def kml(path):
    root = ET.parse(path).getroot()
    folders = root.findall("k:Document/k:Folder", KML)
    track, events = folders[0], folders[1]
    for p in events.findall("k:Placemark", KML):
        kind = text(p, "k:ExtendedData/k:Data[@name='kind']/k:value", KML)
        yield [kind, text(p, "k:TimeStamp/k:when", KML), text(p, "k:address", KML), text(p, "k:description", KML)]
    lines = track.findall("k:Placemark/k:LineString/k:coordinates", KML)
    yield ["segments", str(len(lines)), "points", str(sum(len(c.text.split()) for c in lines))]


def geojson(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    assert data["type"] == "FeatureCollection"
    tracks = []
    for feature in data["features"]:
        p = feature["properties"]
        if p["kind"] == "track":
            tracks.append(feature)
            coordinates = feature["geometry"]["coordinates"]
            assert len(coordinates) == len(p["times"]) == len(p["speeds_kmh"])
            lon, lat = coordinates[0]
            assert 120 < lon < 150 and 20 < lat < 50, "longitude first"
            continue
        yield [p["kind"], p["time"] or "", p["address"] or "", p["description"]]
    yield ["segments", str(len(tracks)), "points",
           str(sum(len(t["geometry"]["coordinates"]) for t in tracks))]


READERS = {"gpx": gpx, "kml": kml, "geojson": geojson}

if __name__ == "__main__":
    for row in READERS[sys.argv[1].rsplit(".", 1)[1]](sys.argv[1]):
        sys.stdout.write("\t".join(row) + "\n")
