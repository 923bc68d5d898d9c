#!/usr/bin/env python3
"""Writes the bad scene files of this folder, byte by byte and without the
host's own writer, so that the corpus stays what it was whatever the writer
does later. Each file breaks one rule of the scene-file layout (see
host/README.md, "Persistence"); BadCorpusTest.cpp says what each must give.
Run it from anywhere: python3 tests/data/bad/write_corpus.py"""
import os
import struct

MAGIC = b"KVSCENE\x1a"
OBJECT_TABLE, NODE_TREE = 0x0010, 0x0020
OBJECT, OBJECT_CLASS, OBJECT_DATA, OBJECT_REFS = 0x0011, 0x0001, 0x0002, 0x0003
NODE = (0x1, 0x48535404, 0x1)          # SuperClassID, Class_ID a, b
THING = (0x200, 0x7E570001, 0x1)       # the tests' registered TestThing
UNKNOWN = (0x10, 0x0BADC1A5, 0x5)      # a class nobody registers
PARAM_BLOCK2 = (0x82, 0x48535501, 0x1)  # the host's parameter block 2
MULTI_MTL = (0xC00, 0x200, 0x0)         # the multi-material: its block 0 holds a material table (id 0)
TYPE_MTL_TAB = 0x80E
NODE_OBJ_REF, NODE_MTL_REF = 1, 2


def chunk(cid, data=b"", sub=()):
    body = data + b"".join(sub)
    word = len(body) | (0x80000000 if sub else 0)
    return struct.pack("<HI", cid, word) + body


def wide(text, terminated=True):
    units = text + ("\0" if terminated else "")
    return b"".join(struct.pack("<I", ord(c)) for c in units)


def thing_data(value, slots, label="thing"):
    return [chunk(0x10, sub=[chunk(0x11, struct.pack("<i", value)), chunk(0x12, wide(label)),
                             chunk(0x13, struct.pack("<i", slots))])]


def obj(cls, name, refs=(), data=(), name_bytes=None, ref_count=None):
    cls_chunk = chunk(OBJECT_CLASS, struct.pack("<III", *cls) + (name_bytes if name_bytes is not None else wide(name)))
    count = len(refs) if ref_count is None else ref_count
    refs_chunk = chunk(OBJECT_REFS, struct.pack("<I", count) + b"".join(struct.pack("<i", r) for r in refs))
    return chunk(OBJECT, sub=[cls_chunk, chunk(OBJECT_DATA, sub=list(data)), refs_chunk])


def param_block(owner, block_id, param_id, param_type, count):
    header = chunk(0x0001, struct.pack("<IIIi", *owner, block_id))
    head = chunk(0x0003, struct.pack("<iii", param_id, param_type, count))
    return [header, chunk(0x0002, sub=[head])]


def node_refs(obj_index=-1, mtl_index=-1):
    refs = [-1, -1, -1]
    refs[NODE_OBJ_REF], refs[NODE_MTL_REF] = obj_index, mtl_index
    return refs


def tree(nodes, count=None):
    n = len(nodes) if count is None else count
    return chunk(NODE_TREE, struct.pack("<I", n) + b"".join(struct.pack("<ii", o, p) for o, p in nodes))


def scene(objects, nodes, version=1, node_count=None):
    return MAGIC + struct.pack("<I", version) + chunk(OBJECT_TABLE, sub=objects) + tree(nodes, node_count)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    one_node = scene([obj(NODE, "Node")], [(0, -1)])
    files = {
        "wrong-magic.kvs": b"KVSCENF\x1a" + one_node[8:],
        "newer-version.kvs": scene([obj(NODE, "Node")], [(0, -1)], version=0x10000),
        "unknown-class.kvs": scene([obj(NODE, "Node", node_refs(obj_index=1)), obj(UNKNOWN, "Mystery")], [(0, -1)]),
        # the object table says it holds 64 bytes more than the file has
        "chunk-past-end.kvs": one_node[:14] + struct.pack("<I", struct.unpack("<I", one_node[14:18])[0] + 64)
                              + one_node[18:],
        "reference-out-of-range.kvs": scene([obj(NODE, "Node", node_refs(obj_index=7))], [(0, -1)]),
        "reference-cycle.kvs": scene([obj(NODE, "Node", node_refs(mtl_index=1)),
                                      obj(THING, "Thing", [2], thing_data(1, 1)),
                                      obj(THING, "Thing", [1], thing_data(2, 1))], [(0, -1)]),
        "reference-self.kvs": scene([obj(NODE, "Node", node_refs(mtl_index=1)),
                                     obj(THING, "Thing", [1], thing_data(1, 1))], [(0, -1)]),
        "node-parent-itself.kvs": scene([obj(NODE, "Node")], [(0, 0)]),
        # the class name has no terminator and ends inside a character
        "string-unterminated.kvs": scene([obj(NODE, "Node", name_bytes=wide("Node", terminated=False) + b"\x41\x00")],
                                         [(0, -1)]),
        "huge-node-count.kvs": scene([obj(NODE, "Node")], [(0, -1)], node_count=0xFFFFFFF0),
        "huge-reference-count.kvs": scene([obj(NODE, "Node", node_refs(), ref_count=0x7FFFFFFF)], [(0, -1)]),
        # a material table of 16 million entries, with no reference slot for any
        "huge-parameter-count.kvs": scene([obj(NODE, "Node"),
                                           obj(PARAM_BLOCK2, "ParamBlock2",
                                               data=param_block(MULTI_MTL, 0, 0, TYPE_MTL_TAB, 0xFFFFFF))],
                                          [(0, -1)]),
    }
    for name, data in files.items():
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
