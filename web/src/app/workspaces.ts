// Every workspace and both dialogs are chunks of their own, loaded the first
// time they are shown. A workspace that is not built yet resolves to an empty
// pane with its title; replace its loader with the real import when it lands.
import { createElement, lazy, memo, useRef, type ComponentType, type LazyExoticComponent } from 'react';
import type {
  AccountWorkspaceProps,
  AuthDialogProps,
  FeedbackCenterProps,
  LingjiWorkspaceProps,
  MessageWorkspaceProps,
  RecordEditorDialogProps,
  ReportArchiveWorkspaceProps,
  WorkspaceProps,
  ZiweiWorkspaceProps,
} from '../base/workspaceProps';
import { whenIdle } from '../base/whenIdle';

/**
 * A chunk's module: its component, and optionally the work its first drawing
 * would do (tables to build, formats to make) as steps the idle window runs
 * ahead of the first visit.
 */
type ChunkModule<P> = { default: ComponentType<P>; warmUp?: () => Array<() => void> };
type Loader<P> = () => Promise<ChunkModule<P>>;

// The chunks whose last load failed, each with the function that arms a fresh
// lazy component for it.
const failedChunks = new Set<() => void>();
// What `prefetchWorkspaces` fetches, in the order the rail lists them.
const prefetchers: Array<() => Promise<Array<() => void>>> = [];

/**
 * A lazy component that can load again: React keeps a lazy component's failed
 * load for good, so a chunk that failed once gets a new lazy component, and
 * with it a new import, on `retryFailedChunks`. Once its module is at hand
 * (fetched ahead by `prefetchWorkspaces`, or drawn before) the component is
 * drawn directly: a first visit then shows the pane in the frame of the click,
 * with no loading pane in between.
 */
export interface Chunk {
  /** Fetches the module and answers its warm-up steps (none after the first time, or when the fetch failed). */
  prefetch: () => Promise<Array<() => void>>;
  /** Fetches the module (once; a failed fetch is tried again by the next call). */
  load: () => Promise<unknown>;
  /** Whether the module is at hand, so the component draws at once. */
  isLoaded: () => boolean;
}

export function chunk<P extends object>(load: Loader<P>): ComponentType<P> & Chunk {
  let current: LazyExoticComponent<ComponentType<P>>;
  let loaded: ComponentType<P> | null = null;
  let loading: Promise<ChunkModule<P>> | null = null;
  const fetch = (): Promise<ChunkModule<P>> => {
    loading ??= load().then(
      (module) => {
        loaded = module.default;
        return module;
      },
      (error: unknown) => {
        loading = null;
        throw error;
      },
    );
    return loading;
  };
  const arm = (): void => {
    current = lazy(() =>
      fetch().catch((error: unknown) => {
        failedChunks.add(arm);
        throw error;
      }),
    );
  };
  arm();
  // The module's warm-up steps, once: a later prefetch has nothing left to warm.
  let warmed = false;
  const prefetch = (): Promise<Array<() => void>> =>
    fetch().then(
      (module) => {
        if (warmed || !module.warmUp) return [];
        warmed = true;
        return module.warmUp();
      },
      () => [],
    );
  prefetchers.push(prefetch);
  // Drawn again only when its props change: the frame draws itself for a
  // toast, a poll or a change of the record list, the workspace beside it need not.
  const Chunk = memo(function Chunk(props: P) {
    // The kind of element stays what it was when this pane appeared: a pane
    // first drawn through the lazy component keeps it, or React would draw
    // it anew (losing its state) once the module is at hand.
    const kind = useRef<ComponentType<P> | null>(null);
    kind.current ??= loaded ?? current;
    return createElement(kind.current, props);
  });
  return Object.assign(Chunk, { prefetch, load: fetch, isLoaded: () => loaded !== null });
}

/**
 * Fetches every workspace and dialog chunk the rail and the record list can
 * open, one after another, while the window is idle after start-up, and runs
 * the warm-up steps a chunk names, each in an idle moment of its own, so that
 * their first visit costs what a later one does. A failed fetch is left for
 * the visit itself to try again.
 */
export function prefetchWorkspaces(): void {
  const queue = [...prefetchers];
  const steps: Array<() => void> = [];
  const next = (): void => {
    const step = steps.shift();
    if (step) {
      try {
        step();
      } catch {
        // Warming up is an optimisation only: the visit does the work itself.
      }
      whenIdle(next);
      return;
    }
    const fetch = queue.shift();
    if (!fetch) return;
    void fetch().then((warm) => {
      steps.push(...warm);
      whenIdle(next);
    });
  };
  whenIdle(next);
}

/** Lets every chunk whose load failed be fetched again the next time it is drawn. */
export function retryFailedChunks(): void {
  const arms = [...failedChunks];
  failedChunks.clear();
  for (const arm of arms) arm();
}

export const DivinationWorkspace = chunk<WorkspaceProps>(() => import('../divination/workspace'));
export const CalendarWorkspace = chunk<WorkspaceProps>(() => import('../calendar'));
export const LingjiWorkspace = chunk<LingjiWorkspaceProps>(() => import('../lingji/LingjiWorkspace'));
export const ReportArchiveWorkspace = chunk<ReportArchiveWorkspaceProps>(() => import('../reports/archive/ReportArchiveWorkspace'));
export const AcademyWorkspace = chunk<WorkspaceProps>(() => import('../academy/AcademyWorkspace'));
export const MessageWorkspace = chunk<MessageWorkspaceProps>(() => import('../messages/MessageWorkspace'));
export const FeedbackCenter = chunk<FeedbackCenterProps>(() => import('../feedback/FeedbackCenter'));
export const AccountWorkspace = chunk<AccountWorkspaceProps>(() => import('../auth/AccountWorkspace'));
export const BaziWorkspace = chunk<import('../bazi').BaziWorkspaceProps>(() => import('../bazi'));
export const ZiweiWorkspace = chunk<ZiweiWorkspaceProps>(() => import('../ziwei/workspace/ZiweiWorkspace'));
export const AuthDialog = chunk<AuthDialogProps>(() => import('../auth/AuthDialog'));
export const RecordEditorDialog = chunk<RecordEditorDialogProps>(() => import('../base/records/RecordEditorDialog'));
