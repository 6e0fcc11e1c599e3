// The editor's project list, shown while no project is open: cards newest first, a new
// project, renaming and deleting.
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useEscapeKey } from '../../shell/dialogs';
import { cardKey } from '../../widgets';
import type { EditorProject } from '../editorRecords';
import { useEditorStore } from '../store/editorStore';
import { DeleteEditorProjectDialog } from './DeleteEditorProjectDialog';
import { formatEditorProjectDuration, formatProjectDate, newestFirst, projectClipCount } from './projectCard';
import styles from './EditorProjectList.module.css';

/** A single click waits this long, so the first click of a double-click does not open the project. */
export const openClickDelayMs = 250;

export function EditorProjectList() {
  const projects = useEditorStore((s) => s.projects);
  const [renaming, setRenaming] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<EditorProject | null>(null);
  // One project per press: a second click before the first is answered creates nothing.
  const [creating, setCreating] = useState(false);
  const createBusy = useRef(false);
  const create = async () => {
    if (createBusy.current) return;
    createBusy.current = true;
    setCreating(true);
    try {
      await useEditorStore.getState().createProject('Untitled');
    } finally {
      createBusy.current = false;
      setCreating(false);
    }
  };

  useEffect(() => {
    void useEditorStore.getState().init();
  }, []);

  const rename = async (id: string, name: string) => {
    setRenaming(null);
    const editor = useEditorStore.getState();
    await editor.loadProject(id);
    await editor.renameProject(id, name);
    await editor.init();
  };

  return (
    <div className={styles.list}>
      <button type="button" className={styles.newProject} disabled={creating} onClick={() => void create()}>
        + New Project
      </button>
      {projects.length === 0 ? (
        <p className={styles.empty}>No projects yet. Create one to get started.</p>
      ) : (
        <ul className={styles.cards}>
          {newestFirst(projects).map((project) => (
            <ProjectCard
              key={project.id}
              project={project}
              renaming={renaming === project.id}
              onStartRename={() => setRenaming(project.id)}
              onCancelRename={() => setRenaming(null)}
              onRename={(name) => void rename(project.id, name)}
              onDelete={() => setDeleting(project)}
            />
          ))}
        </ul>
      )}
      <DeleteEditorProjectDialog
        name={deleting?.name ?? null}
        onCancel={() => setDeleting(null)}
        onDelete={() => {
          if (deleting) void useEditorStore.getState().deleteProject(deleting.id);
          setDeleting(null);
        }}
      />
    </div>
  );
}

interface CardProps {
  project: EditorProject;
  renaming: boolean;
  onStartRename: () => void;
  onCancelRename: () => void;
  onRename: (name: string) => void;
  onDelete: () => void;
}

function ProjectCard({ project, renaming, onStartRename, onCancelRename, onRename, onDelete }: CardProps) {
  const [menuOpen, setMenuOpen] = useState(false);
  const openTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const menuArea = useRef<HTMLDivElement>(null);

  const cancelOpen = () => {
    if (openTimer.current !== null) clearTimeout(openTimer.current);
    openTimer.current = null;
  };
  useEffect(() => cancelOpen, []);

  useEscapeKey(() => setMenuOpen(false), menuOpen);
  useEffect(() => {
    if (!menuOpen) return;
    const onPress = (event: MouseEvent) => {
      if (!menuArea.current?.contains(event.target as Node)) setMenuOpen(false);
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [menuOpen]);

  const onClick = () => {
    if (renaming) return;
    cancelOpen();
    openTimer.current = setTimeout(() => {
      openTimer.current = null;
      void useEditorStore.getState().loadProject(project.id);
    }, openClickDelayMs);
  };

  const startRename = () => {
    cancelOpen();
    setMenuOpen(false);
    onStartRename();
  };

  return (
    <li
      className={styles.card}
      aria-label={project.name}
      tabIndex={0}
      onClick={onClick}
      onDoubleClick={startRename}
      onKeyDown={(e) => {
        // From the keyboard: Enter or Space opens it, F2 renames it.
        const key = cardKey(e);
        if (key === 'press') onClick();
        else if (key === 'edit') startRename();
      }}
    >
      {renaming ? (
        <RenameField name={project.name} onCommit={onRename} onCancel={onCancelRename} />
      ) : (
        <span className={styles.name}>{project.name}</span>
      )}
      <span className={styles.meta}>{formatProjectDate(project.updated_at)}</span>
      <span className={styles.meta}>
        {formatEditorProjectDuration(project)} -- {projectClipCount(project)}
      </span>
      {/* Presses inside the menu never reach the card, so they open nothing. */}
      <div className={styles.menuArea} ref={menuArea} onClick={(e) => e.stopPropagation()} onDoubleClick={(e) => e.stopPropagation()}>
        <button type="button" className={styles.more} title="More actions" onClick={() => setMenuOpen((open) => !open)}>
          ⋯
        </button>
        {menuOpen && (
          <div role="menu" className={styles.menu}>
            <button type="button" role="menuitem" onClick={startRename}>
              Rename
            </button>
            <button
              type="button"
              role="menuitem"
              className={styles.danger}
              onClick={() => {
                setMenuOpen(false);
                onDelete();
              }}
            >
              Delete
            </button>
          </div>
        )}
      </div>
    </li>
  );
}

interface RenameProps {
  name: string;
  onCommit: (name: string) => void;
  onCancel: () => void;
}

/** Enter or leaving the field ends the rename, once: the blur that follows Enter does nothing. */
function RenameField({ name, onCommit, onCancel }: RenameProps) {
  const [value, setValue] = useState(name);
  const ended = useRef(false);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    input.current?.focus();
    input.current?.select();
  }, []);

  const end = (commit: boolean) => {
    if (ended.current) return;
    ended.current = true;
    const trimmed = value.trim();
    if (commit && trimmed) onCommit(trimmed);
    else onCancel();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') end(true);
    else if (event.key === 'Escape') {
      // Handled here, so the page's Escape does not act as well.
      event.preventDefault();
      end(false);
    }
  };

  return (
    <input
      ref={input}
      className={styles.renameInput}
      aria-label="Project name"
      value={value}
      onChange={(e) => setValue(e.target.value)}
      onKeyDown={onKeyDown}
      onBlur={() => end(true)}
      onClick={(e) => e.stopPropagation()}
      onDoubleClick={(e) => e.stopPropagation()}
    />
  );
}
