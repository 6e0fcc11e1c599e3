import { memo, useState } from 'react';
import { resolveServerUrl } from '../../shell/api/config';
import { pressable } from '../../widgets';
import { withTag } from '../model/characterForm';
import { consistencyLine, propagateTargets, referenceNumberLabel, referenceSlots } from '../model/references';
import { CHARACTER_DESCRIPTION_MAX, CHARACTER_NAME_MAX, type Character } from '../records';
import styles from './CharacterLibrary.module.css';
import { styleLabel } from './options';

export interface CharacterCardProps {
  character: Character;
  isSelected: boolean;
  isGenerating: boolean;
  isQueued: boolean;
  editingRef: number | null;
  inOrbek: boolean;
  onToggleSelect: (id: string) => void;
  onRename: (id: string, name: string) => void;
  onUpdateTags: (id: string, tags: string[]) => void;
  onUpdateDescription: (id: string, text: string) => void;
  onDelete: (id: string) => void;
  onGenerateRefs: (id: string) => void;
  onRegenerateRef: (id: string, n: number) => void;
  onEditRef: (id: string, n: number, instruction: string) => void;
  onPropagateEdit: (id: string, instruction: string, source: number, targets: number[]) => void;
}

function CharacterCardView(p: CharacterCardProps) {
  const c = p.character;
  const id = c.character_id;
  const [name, setName] = useState<string | null>(null);
  const [tags, setTags] = useState<string[] | null>(null);
  const [tagInput, setTagInput] = useState('');
  const [desc, setDesc] = useState<string | null>(null);
  const [expanded, setExpanded] = useState(false);
  const [edit, setEdit] = useState<{ shotNumber: number; instruction: string } | null>(null);
  const [propagate, setPropagate] = useState<{ sourceShot: number; instruction: string; targets: Set<number> } | null>(null);
  const [full, setFull] = useState<string | null>(null);
  const refs = c.references ?? [];
  const line = consistencyLine(c);

  const saveName = () => {
    const next = name?.trim();
    if (next && next !== c.name) p.onRename(id, next);
    setName(null);
  };
  const saveTags = () => {
    if (tags) p.onUpdateTags(id, [...withTag(tags, tagInput)]);
    setTags(null);
    setTagInput('');
  };
  const canPropagate = !!propagate && !!propagate.instruction.trim() && propagate.targets.size > 0;
  const sendPropagate = () => {
    if (!propagate || !canPropagate) return;
    p.onPropagateEdit(id, propagate.instruction.trim(), propagate.sourceShot, [...propagate.targets]);
    setPropagate(null);
  };
  const refsLabel = p.isGenerating ? 'Generating...' : p.isQueued ? 'Queued' : null;

  return (
    <div className={`${styles.card} ${p.isSelected ? styles.selected : ''}`} data-character={c.name}>
      <div className={styles.row}>
        {p.inOrbek && (
          <input type="checkbox" aria-label={`Select ${c.name}`} checked={p.isSelected} onChange={() => p.onToggleSelect(id)} />
        )}
        {name !== null ? (
          <input
            autoFocus
            className={styles.input}
            aria-label="Character name"
            maxLength={CHARACTER_NAME_MAX}
            value={name}
            onChange={(e) => setName(e.target.value)}
            onKeyDown={(e) => (e.key === 'Enter' ? saveName() : e.key === 'Escape' && setName(null))}
            onBlur={saveName}
          />
        ) : (
          <span className={styles.name} title="Double-click to rename" onDoubleClick={() => setName(c.name)}>
            {c.name}
          </span>
        )}
        {c.style && c.style !== 'realistic' && <span className={styles.tag}>{styleLabel(c.style)}</span>}
        {c.handle && <span className={styles.muted}>@{c.handle}</span>}
        <span style={{ flex: 1 }} />
        <button type="button" className={styles.button} onClick={() => p.onDelete(id)}>
          Delete
        </button>
      </div>
      {refs.length === 0 && (
        <button type="button" className={styles.button} disabled={p.isGenerating || p.isQueued} onClick={() => p.onGenerateRefs(id)}>
          {refsLabel ?? 'Generate Refs'}
        </button>
      )}
      {desc !== null ? (
        <div className={styles.panel}>
          <textarea
            autoFocus
            className={styles.area}
            rows={3}
            aria-label="Description"
            maxLength={CHARACTER_DESCRIPTION_MAX}
            value={desc}
            onChange={(e) => setDesc(e.target.value)}
          />
          <div className={styles.row}>
            <button type="button" className={styles.button} onClick={() => (p.onUpdateDescription(id, desc), setDesc(null))}>
              Save
            </button>
            <button type="button" className={styles.button} onClick={() => setDesc(null)}>
              Cancel
            </button>
          </div>
        </div>
      ) : (
        <div
          className={`${styles.desc} ${expanded ? styles.descOpen : ''}`}
          title="Double-click to edit"
          {...pressable(
            () => setExpanded(!expanded),
            () => setDesc(c.description ?? ''),
          )}
        >
          {c.description || <span className={styles.muted}>No description — double-click to add</span>}
        </div>
      )}
      {tags !== null ? (
        <div className={styles.panel}>
          <div className={styles.row}>
            {tags.map((t) => (
              <span key={t} className={styles.tag}>
                {t}{' '}
                <button
                  type="button"
                  className={styles.button}
                  aria-label={`Remove ${t}`}
                  onClick={() => setTags(tags.filter((x) => x !== t))}
                >
                  ×
                </button>
              </span>
            ))}
            <input
              autoFocus
              className={styles.input}
              placeholder="add tag…"
              value={tagInput}
              onChange={(e) => {
                if (e.target.value.includes(',')) {
                  setTags([...withTag(tags, e.target.value)]);
                  setTagInput('');
                } else setTagInput(e.target.value);
              }}
              onKeyDown={(e) => {
                if (e.key === 'Enter') {
                  setTags([...withTag(tags, tagInput)]);
                  setTagInput('');
                } else if (e.key === 'Escape') setTags(null);
              }}
            />
          </div>
          <div className={styles.row}>
            <button type="button" className={styles.button} onClick={saveTags}>
              Save
            </button>
            <button type="button" className={styles.button} onClick={() => (setTags(null), setTagInput(''))}>
              Cancel
            </button>
          </div>
        </div>
      ) : (
        <button type="button" className={`${styles.row} ${styles.tagsButton}`} onClick={() => setTags([...(c.tags ?? [])])}>
          {(c.tags ?? []).length ? (
            c.tags.map((t) => (
              <span key={t} className={styles.tag}>
                {t}
              </span>
            ))
          ) : (
            <span className={styles.muted}>+ add tags</span>
          )}
        </button>
      )}
      {(refs.length > 0 || p.isGenerating) && (
        <div className={styles.refs}>
          {referenceSlots(refs).map(({ angle, number, ref }) => (
            <div key={angle} className={styles.slot} data-slot={angle}>
              {ref ? (
                <>
                  <img src={resolveServerUrl(ref.url)} alt={angle} onClick={() => setFull(ref.url)} />
                  <div className={styles.slotTools}>
                    <button type="button" title="View full size" onClick={() => setFull(ref.url)}>
                      ⤢
                    </button>
                    <button type="button" title="Regenerate" onClick={() => p.onRegenerateRef(id, ref.shot_number ?? number)}>
                      ↻
                    </button>
                    <button type="button" title="Edit" onClick={() => setEdit({ shotNumber: ref.shot_number ?? number, instruction: '' })}>
                      ✎
                    </button>
                    <button
                      type="button"
                      title="Propagate edit to other angles"
                      onClick={() =>
                        setPropagate({
                          sourceShot: ref.shot_number ?? number,
                          instruction: '',
                          targets: new Set(propagateTargets(refs, ref.shot_number ?? number)),
                        })
                      }
                    >
                      ⇉
                    </button>
                  </div>
                  {p.editingRef === (ref.shot_number ?? number) && <div className={styles.spinner} style={{ position: 'absolute' }} />}
                </>
              ) : p.isGenerating ? (
                <div className={styles.spinner} />
              ) : (
                <button type="button" className={styles.button} onClick={() => p.onRegenerateRef(id, number)}>
                  +
                </button>
              )}
              <span className={styles.slotLabel}>{referenceNumberLabel(number)}</span>
            </div>
          ))}
        </div>
      )}
      {refs.length === 0 && !p.isGenerating && !p.isQueued && (
        <button type="button" className={styles.button} onClick={() => p.onGenerateRefs(id)}>
          Generate 5-Angle Reference Set
        </button>
      )}
      {refs.length === 0 && p.isQueued && <span className={styles.muted}>Queued</span>}
      {refs.length > 0 && (
        <button type="button" className={styles.button} disabled={p.isGenerating || p.isQueued} onClick={() => p.onGenerateRefs(id)}>
          {p.isGenerating ? 'Regenerating...' : p.isQueued ? 'Queued' : 'Regenerate All References'}
        </button>
      )}
      {line && (
        <div className={styles.muted} style={{ color: line.passed ? 'var(--success)' : 'var(--warning)' }}>
          ● {line.text} {line.confidence}
        </div>
      )}
      {edit && (
        <div className={styles.panel}>
          <strong>Edit Reference — {referenceNumberLabel(edit.shotNumber)}</strong>
          <input
            autoFocus
            className={styles.input}
            placeholder="Describe the change... e.g. 'add a scar across left cheek'"
            value={edit.instruction}
            onChange={(e) => setEdit({ ...edit, instruction: e.target.value })}
            onKeyDown={(e) =>
              e.key === 'Enter' && edit.instruction.trim() && (p.onEditRef(id, edit.shotNumber, edit.instruction.trim()), setEdit(null))
            }
          />
          <div className={styles.row}>
            <button
              type="button"
              className={styles.button}
              disabled={!edit.instruction.trim()}
              onClick={() => (p.onEditRef(id, edit.shotNumber, edit.instruction.trim()), setEdit(null))}
            >
              Apply
            </button>
            <button type="button" className={styles.button} onClick={() => setEdit(null)}>
              Cancel
            </button>
          </div>
        </div>
      )}
      {propagate && (
        <div className={styles.panel} role="group" aria-label="Propagate Edit">
          <strong>Propagate Edit from {referenceNumberLabel(propagate.sourceShot)}</strong>
          <input
            autoFocus
            className={styles.input}
            placeholder="Describe the change to propagate..."
            value={propagate.instruction}
            onChange={(e) => setPropagate({ ...propagate, instruction: e.target.value })}
            onKeyDown={(e) => e.key === 'Enter' && sendPropagate()}
          />
          <span className={styles.muted}>Apply to:</span>
          <div className={styles.row}>
            {propagateTargets(refs, propagate.sourceShot).map((n) => (
              <button
                key={n}
                type="button"
                className={`${styles.chip} ${propagate.targets.has(n) ? styles.chipOn : ''}`}
                onClick={() => {
                  const targets = new Set(propagate.targets);
                  if (!targets.delete(n)) targets.add(n);
                  setPropagate({ ...propagate, targets });
                }}
              >
                {referenceNumberLabel(n)}
              </button>
            ))}
          </div>
          <div className={styles.row}>
            <button type="button" className={styles.button} disabled={!canPropagate} onClick={sendPropagate}>
              Propagate
            </button>
            <button type="button" className={styles.button} onClick={() => setPropagate(null)}>
              Cancel
            </button>
          </div>
        </div>
      )}
      {full && (
        <div className={styles.backdrop} onClick={() => setFull(null)}>
          <img className={styles.full} src={resolveServerUrl(full)} alt={c.name} onClick={(e) => e.stopPropagation()} />
        </div>
      )}
    </div>
  );
}

export const CharacterCard = memo(CharacterCardView);
